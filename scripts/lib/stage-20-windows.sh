# The Windows DLLs, cross-built with mingw-w64's win32 thread model, with their tests, the tool
# and the SDK archive under Wine: 32-bit (the primary target) and 64-bit.
add_stage windows "32-bit Windows DLL, tool and SDK archive; tests under Wine"
add_stage windows64 "64-bit Windows DLL, tool and SDK archive; tests under 64-bit Wine"

# clang-cl, lld-link and llvm-dlltool (llvm-rc, llvm-mt and llvm-lib for CMake): the C interface's MSVC
# import library and its MSVC hosts; gdb reads the archive's debug symbols.
STRINGLOADER_MSVC_PACKAGES="clang-tools-14 lld-14 llvm-14"
STRINGLOADER_WINDOWS_PACKAGES="g++-mingw-w64-i686-win32 wine wine32:i386 googletest gdb $STRINGLOADER_MSVC_PACKAGES"
STRINGLOADER_WINDOWS64_PACKAGES="g++-mingw-w64-x86-64-win32 wine wine64 googletest gdb $STRINGLOADER_MSVC_PACKAGES"
stage_packages windows $STRINGLOADER_WINDOWS_PACKAGES
stage_packages windows64 $STRINGLOADER_WINDOWS64_PACKAGES

# Wine's 32-bit half comes from the i386 architecture, which apt must know before scripts/install
# installs the stage's packages.
prepare_install_windows() {
    dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 && return 0
    [ "$(id -u)" -eq 0 ] || { echo "wine32 needs the i386 architecture: sudo dpkg --add-architecture i386" >&2; return 1; }
    dpkg --add-architecture i386 || return
    unset STRINGLOADER_APT_UPDATED  # the package lists must be fetched again
}

# Builds and tests a Windows preset, then packs its SDK archive into build/packages/.
windows_preset() {
    local preset=$1
    run_preset "$preset" || return
    mkdir -p build/packages
    if ! (cd "build/$preset" && cpack -G ZIP -B "$PWD/../packages") >"build/$preset-cpack.log" 2>&1; then
        tail -n 30 "build/$preset-cpack.log"
        echo "== $preset: cpack failed (full log: build/$preset-cpack.log)" >&2
        return 1
    fi
    sed -n "s|^CPack: - package: $PWD/|== $preset: |p" "build/$preset-cpack.log"
}

stage_windows() {
    need_packages windows || return
    need_commands i686-w64-mingw32-g++-win32 wine wineboot clang-cl-14 lld-link-14 llvm-dlltool-14 llvm-rc-14 llvm-mt-14 llvm-lib-14 gdb || return
    windows_preset windows
}

stage_windows64() {
    need_packages windows64 || return
    need_commands x86_64-w64-mingw32-g++-win32 wine wineboot clang-cl-14 lld-link-14 llvm-dlltool-14 llvm-rc-14 llvm-mt-14 llvm-lib-14 gdb || return
    windows_preset windows64
}
