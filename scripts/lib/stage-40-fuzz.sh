# Every fuzz target for 60 s from a clean build (clang 14, libFuzzer).
add_stage fuzz "each libFuzzer target for 60 s (clang 14)"
stage_packages fuzz clang-14 libclang-rt-14-dev

stage_fuzz() {
    need_packages fuzz || return
    rm -rf build/fuzz
    scripts/fuzz 60
}
