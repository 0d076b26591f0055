#!/usr/bin/env bash
# Runs a command as on a machine that never had the Windows toolchains: in a private mount
# namespace whose /usr is seen through an overlay that whites out the cross compilers, Wine and
# clang-cl (root only), so a run here proves what a new machine gets.
# Usage: without-windows-tools.sh COMMAND [ARGUMENT...]
set -euo pipefail
if [ -z "${STRINGLOADER_WINDOWS_TOOLS_HIDDEN:-}" ]; then
    export STRINGLOADER_WINDOWS_TOOLS_HIDDEN=1
    exec unshare --mount --propagation private bash "$0" "$@"
fi
layer=$(mktemp -d)
mount -t tmpfs stringloader-hidden "$layer"
here=$PWD
cd /usr
for path in bin/*-w64-mingw32-* bin/wine* bin/clang-cl* bin/lld-link* ./*-w64-mingw32 \
    lib/gcc/*-w64-mingw32 lib/wine lib/*-linux-gnu/wine; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        mkdir -p "$layer/$(dirname "$path")"
        mknod "$layer/$path" c 0 0    # an overlay's whiteout: the name is gone
    fi
done
cd /
mount -t overlay stringloader-hidden -o "lowerdir=$layer:/usr" /usr
cd "$here"
exec "$@"
