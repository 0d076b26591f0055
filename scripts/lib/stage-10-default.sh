# The POSIX debug build with every unit, tool, host and packaging test. Where it can (as root),
# it runs with the Windows toolchains hidden, as on a new machine that has none of them yet.
add_stage default "POSIX debug build, every test (the Windows toolchains hidden, as on a new machine)"

stage_default() {
    if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null 2>&1 \
        && scripts/lib/without-windows-tools.sh true 2>/dev/null; then
        scripts/lib/without-windows-tools.sh bash -c '. scripts/lib/stages.sh && run_preset default'
    elif in_ci; then
        cannot_run "cannot hide the Windows toolchains (needs root, unshare and overlayfs)"
    else
        echo "== default: the Windows toolchains stay in sight (hiding them needs root)"
        run_preset default
    fi
}
