# Power cuts during saves on ext4: every state the disk could be left in, rebuilt from the
# logged block writes of a loop device on a FUSE file (scripts/crash), then the same for a
# control that overwrites the table in place, where bad states must be found. Needs root,
# /dev/fuse and loop devices; the build is the crash preset's, from clean.
add_stage crash "power cuts during saves on ext4, replayed from logged block writes"
stage_packages crash $STRINGLOADER_CRASH_PACKAGES

stage_crash() {
    [ "$(id -u)" -eq 0 ] || { cannot_run "needs root for loop devices, mounts and FUSE"; return; }
    need_packages crash || return
    need_commands losetup mount umount mountpoint findmnt fusermount3 mkfs.ext4 e2fsck || return
    [ -c /dev/fuse ] || modprobe fuse >/dev/null 2>&1 || true
    [ -c /dev/fuse ] || { cannot_run "no /dev/fuse (FUSE)"; return; }
    [ -c /dev/loop-control ] || modprobe loop >/dev/null 2>&1 || true
    [ -c /dev/loop-control ] || { cannot_run "no /dev/loop-control (loop devices)"; return; }
    rm -rf build/crash
    scripts/crash --fs ext4 && scripts/crash --fs ext4 --control --states 100
}
