# The POSIX debug build with every unit, tool, host and packaging test.
add_stage default "POSIX debug build, every test"

stage_default() {
    run_preset default
}
