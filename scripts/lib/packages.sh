# Installs missing Debian packages: as root through apt-get, otherwise prints the command.
# Usage: ensure_packages PACKAGE...   (returns non-zero when something is still missing)

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

# A fresh machine's unattended upgrades may hold dpkg's lock for a while: wait for it rather than
# fail at once. apt-get waits for dpkg's lock itself; the lock of the package lists it does not
# wait for, so an update that meets it held is tried again until the same time has passed.
apt_get() {
    local wait=${STRINGLOADER_APT_LOCK_SECONDS:-600} start=$SECONDS output status
    while :; do
        status=0
        output=$(apt-get -o DPkg::Lock::Timeout="$wait" "$@" 2>&1) || status=$?
        if [ "$status" -ne 0 ] && [ $((SECONDS - start)) -lt "$wait" ] \
            && grep -q "Could not get lock" <<<"$output"; then
            sleep "${STRINGLOADER_APT_RETRY_SECONDS:-5}"
            continue
        fi
        [ -z "$output" ] || printf '%s\n' "$output"
        return "$status"
    done
}

ensure_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages; install them with: sudo apt-get install -y" $missing >&2
        return 1
    fi
    if [ -z "${STRINGLOADER_APT_UPDATED:-}" ]; then
        apt_get update -qq >/dev/null 2>&1 || true
        export STRINGLOADER_APT_UPDATED=1
    fi
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends $missing >/dev/null 2>&1 \
        || DEBIAN_FRONTEND=noninteractive apt_get install -y -qq $missing >/dev/null
    [ -z "$(missing_packages "$@")" ]
}

# What every POSIX build needs (acl: setfacl and getfacl, for the tests of a save keeping an ACL;
# the exchange formats' libraries, and gettext, Python's polib and translate-toolkit, the clients
# their tests run; groff and man for the check of strtable's manual page, bash-completion for
# where its completion goes; Mono's C# compiler and runtime for the C interface's C# host).
STRINGLOADER_BASE_PACKAGES="g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libutfcpp-dev pkg-config acl nlohmann-json3-dev rapidjson-dev libcsv-dev libgettextpo-dev gettext python3-polib groff-base man-db bash-completion translate-toolkit mono-mcs mono-runtime"

# The Python package's tests: a virtual environment, pip and setuptools to install it, pytest.
STRINGLOADER_BASE_PACKAGES="$STRINGLOADER_BASE_PACKAGES python3-venv python3-pip python3-setuptools python3-pytest"

# The power-loss test (scripts/crash): FUSE, loop devices, the file systems' own tools (the crash
# stage runs all three), and what strtable, whose edits it replays too, builds on.
STRINGLOADER_CRASH_PACKAGES="fuse3 libfuse3-dev pkg-config mount util-linux kmod e2fsprogs xfsprogs btrfs-progs libcli11-dev libutfcpp-dev nlohmann-json3-dev rapidjson-dev libcsv-dev libgettextpo-dev"
STRINGLOADER_CRASH_XFS_PACKAGES="xfsprogs"
STRINGLOADER_CRASH_BTRFS_PACKAGES="btrfs-progs"
