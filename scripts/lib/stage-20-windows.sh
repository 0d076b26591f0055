# Sourced by scripts/test after the POSIX run: the 32-bit Windows DLL and its tests under Wine.
# Where the cross compiler or Wine cannot be had, says so in one line and leaves the rest to run.

STRINGLOADER_WINDOWS_PACKAGES="g++-mingw-w64-i686-posix wine wine32:i386 googletest"

# Wine's 32-bit half comes from the i386 architecture, which apt must know first.
windows_stage_tools() {
    # shellcheck disable=SC2086
    if ! dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 &&
        [ -n "$(missing_packages $STRINGLOADER_WINDOWS_PACKAGES)" ]; then
        [ "$(id -u)" -eq 0 ] || {
            echo "the i386 architecture is needed for wine32; add it with: sudo dpkg --add-architecture i386" >&2
            return 1
        }
        dpkg --add-architecture i386 || return 1
        unset STRINGLOADER_APT_UPDATED  # the package lists must be fetched again
    fi
    # shellcheck disable=SC2086
    ensure_packages $STRINGLOADER_WINDOWS_PACKAGES || return 1
    command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null
}

windows_stage() {
    local start=$SECONDS status=0
    if ! windows_stage_tools; then
        echo "== windows: skipped: the mingw-w64 i686 cross compiler or Wine (wine32) cannot be installed here"
        return 0
    fi
    run_preset windows || status=$?
    echo "== windows: $((SECONDS - start)) s"
    return $status
}

windows_stage
