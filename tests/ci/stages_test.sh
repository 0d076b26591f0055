#!/usr/bin/env bash
# scripts/test with Wine and FUSE out of reach: under CI the Windows and the crash stages fail
# the run in one line, elsewhere they are skipped and the summary says why; an unknown stage is
# a usage error.
# Usage: stages_test.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/path" "$work/fake"

# Every command on PATH but Wine's and FUSE's.
IFS=: read -r -a directories <<<"$PATH"
for directory in "${directories[@]}"; do
    for program in "$directory"/*; do
        name=${program##*/}
        case $name in wine | wine64 | wineboot | wineserver | wine-stable | fusermount3) continue ;; esac
        [ -e "$work/path/$name" ] || ln -s "$program" "$work/path/$name" 2>/dev/null
    done
done
# Every package reported installed, so that nothing is installed for the test.
printf '#!/bin/sh\necho "install ok installed"\n' >"$work/fake/dpkg-query"
chmod +x "$work/fake/dpkg-query"
hidden_path="$work/fake:$work/path"

failures=0
expect() {  # NAME STATUS PATTERN OUTPUT_FILE ACTUAL_STATUS
    if [ "$5" -ne "$2" ] || ! grep -Eq -- "$3" "$4"; then
        echo "FAIL: $1: status $5 (expected $2), output:"
        cat "$4"
        failures=$((failures + 1))
    fi
}

status=0
env -u CI PATH="$hidden_path" bash "$source_dir/scripts/test" windows >"$work/local.out" 2>&1 || status=$?
expect "outside CI" 0 "^   windows +skipped +wine not found on PATH$" "$work/local.out" "$status"

status=0
CI=true PATH="$hidden_path" bash "$source_dir/scripts/test" windows >"$work/ci.out" 2>&1 || status=$?
expect "under CI" 1 "^== windows: FAILED +wine not found on PATH \(under CI no stage may be skipped\)$" \
    "$work/ci.out" "$status"
expect "under CI, summary" 1 "^   windows +FAILED" "$work/ci.out" "$status"

# The crash stage needs root before it looks for commands: either reason fails it under CI.
status=0
env -u CI PATH="$hidden_path" bash "$source_dir/scripts/test" crash >"$work/crash-local.out" 2>&1 || status=$?
expect "crash outside CI" 0 "^   crash +skipped +(fusermount3 not found on PATH|needs root .*)$" \
    "$work/crash-local.out" "$status"

status=0
CI=true PATH="$hidden_path" bash "$source_dir/scripts/test" crash >"$work/crash-ci.out" 2>&1 || status=$?
expect "crash under CI" 1 \
    "^== crash: FAILED +(fusermount3 not found on PATH|needs root .*) \(under CI no stage may be skipped\)$" \
    "$work/crash-ci.out" "$status"

status=0
bash "$source_dir/scripts/test" no-such-stage >"$work/usage.out" 2>&1 || status=$?
expect "unknown stage" 2 "no stage named 'no-such-stage'" "$work/usage.out" "$status"

[ "$failures" -eq 0 ] && echo "all stage checks passed"
exit "$failures"
