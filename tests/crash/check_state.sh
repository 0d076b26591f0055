#!/usr/bin/env bash
# Rebuilds one state of the crash test as an image, repairs it as the file system's own check
# would after a power cut, mounts it read-only and names the version of the table it holds.
# Prints one line: "ok ID VERSION" or "BAD ID why". Always exits 0, so that xargs goes on.
# Usage: check_state.sh ID OLDEST NEWEST   (CRASH_FS, CRASH_WORK, CRASH_BIN, CRASH_SEED set; and
#        CRASH_FILES, the files of the tool's run, compared with CRASH_WORK/expected/FILE.VERSION)
set -u
id=$1 oldest=$2 newest=$3
image="$CRASH_WORK/state-$id.img"
dir="$CRASH_WORK/state-$id.mnt"
report="$CRASH_WORK/state-$id.txt"

finish() {
    mountpoint -q "$dir" 2>/dev/null && { umount "$dir" 2>/dev/null || umount -l "$dir" 2>/dev/null; }
    rmdir "$dir" 2>/dev/null
    rm -f "$image"
}
trap finish EXIT

bad() {
    echo "BAD $id $* (allowed: versions $oldest to $newest; details: $report)"
    exit 0
}

mkdir -p "$dir"
if ! cp --sparse=always "$CRASH_WORK/base.img" "$image" \
    || ! "$CRASH_BIN/crash_replay" apply "$CRASH_WORK/writes.log" "$CRASH_SEED" "$id" "$image"; then
    bad "cannot rebuild the image"
fi

# Each file system recovers its journal its own way before its check can look at it.
: >"$report"
case $CRASH_FS in
    ext4)
        status=0
        e2fsck -fy "$image" >>"$report" 2>&1 || status=$?
        [ "$status" -lt 4 ] || bad "e2fsck -fy left errors (status $status)"
        mount -o ro,loop "$image" "$dir" >>"$report" 2>&1 || bad "does not mount"
        ;;
    xfs)
        # A log the check still finds unreplayed (seen once in about a thousand states) gets a
        # second mount; what it finds then counts.
        for attempt in 1 2; do
            mount -o loop,nouuid "$image" "$dir" >>"$report" 2>&1 || bad "does not mount to replay its log"
            umount "$dir" >>"$report" 2>&1 || bad "does not unmount after replaying its log"
            status=0
            xfs_repair -n "$image" >>"$report" 2>&1 || status=$?
            [ "$status" -ne 0 ] && [ "$attempt" -eq 1 ] && grep -q "metadata changes in a log" "$report" || break
        done
        [ "$status" -eq 0 ] || bad "xfs_repair -n finds errors"
        mount -o ro,loop,nouuid "$image" "$dir" >>"$report" 2>&1 || bad "does not mount"
        ;;
    btrfs)
        mount -o loop "$image" "$dir" >>"$report" 2>&1 || bad "does not mount to replay its log"
        umount "$dir"
        btrfs check --readonly "$image" >>"$report" 2>&1 || bad "btrfs check finds errors"
        mount -o ro,loop "$image" "$dir" >>"$report" 2>&1 || bad "does not mount"
        ;;
esac

if [ -n "${CRASH_FILES:-}" ]; then
    # Each file byte for byte one of the versions the run may have left; the table's names the
    # state.
    for file in $CRASH_FILES; do
        matched=''
        for ((v = newest; v >= oldest; v--)); do
            expected="$CRASH_WORK/expected/$file.$v"
            if [ -e "$expected" ]; then
                cmp -s "$expected" "$dir/strings/$file" && { matched=$v; break; }
            elif [ ! -e "$dir/strings/$file" ]; then
                matched=$v
                break
            fi
        done
        [ -n "$matched" ] || bad "$file holds none of the versions' bytes"
        [ "$file" != table.txt ] || version=$matched
    done
else
    version=$("$CRASH_BIN/crash_saver" check "$dir/strings/table.txt" 2>&1) || bad "table $version"
fi
[ "$version" -ge "$oldest" ] || bad "holds version $version, older than the last save done"
[ "$version" -le "$newest" ] || bad "holds version $version, newer than the last save begun"
rm -f "$report"
echo "ok $id $version"
