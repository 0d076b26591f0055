# Power cuts on ext4, xfs and btrfs: every state the disk could be left in, rebuilt from the
# logged block writes of a loop device on a FUSE file (scripts/crash), for the library's saves
# and for strtable's edits and export -o; then the same for controls that overwrite in place,
# where bad states must be found. Needs root, /dev/fuse and loop devices; the build is the crash
# preset's, from clean.
add_stage crash "power cuts during saves, strtable's edits and exports on ext4, xfs and btrfs, replayed from logged block writes"
stage_packages crash $STRINGLOADER_CRASH_PACKAGES

stage_crash() {
    [ "$(id -u)" -eq 0 ] || { cannot_run "needs root for loop devices, mounts and FUSE"; return; }
    need_packages crash || return
    need_commands losetup mount umount mountpoint findmnt fusermount3 mkfs.ext4 e2fsck mkfs.xfs xfs_repair \
        mkfs.btrfs btrfs || return
    [ -c /dev/fuse ] || modprobe fuse >/dev/null 2>&1 || true
    [ -c /dev/fuse ] || { cannot_run "no /dev/fuse (FUSE)"; return; }
    [ -c /dev/loop-control ] || modprobe loop >/dev/null 2>&1 || true
    [ -c /dev/loop-control ] || { cannot_run "no /dev/loop-control (loop devices)"; return; }
    rm -rf build/crash
    # btrfs replays one state at a time (its images share an id), so it gets fewer.
    scripts/crash --fs ext4 && scripts/crash --fs ext4 --control --states 100 &&
        scripts/crash --fs ext4 --tool --states 300 && scripts/crash --fs ext4 --tool --control --states 100 &&
        scripts/crash --fs xfs --states 300 && scripts/crash --fs xfs --tool --states 300 &&
        scripts/crash --fs xfs --tool --control --states 100 &&
        scripts/crash --fs btrfs --states 150 && scripts/crash --fs btrfs --tool --states 150 &&
        scripts/crash --fs btrfs --tool --control --states 100
}
