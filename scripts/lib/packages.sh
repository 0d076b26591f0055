# Installs missing Debian packages: as root through apt-get, otherwise prints the command.
# Usage: ensure_packages PACKAGE...   (returns non-zero when something is still missing)

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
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
        apt-get update -qq >/dev/null 2>&1 || true
        export STRINGLOADER_APT_UPDATED=1
    fi
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null 2>&1 \
        || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
    [ -z "$(missing_packages "$@")" ]
}

# What every POSIX build needs (acl: setfacl and getfacl, for the tests of a save keeping an ACL;
# the exchange formats' libraries, and gettext and Python's polib, the clients their tests run;
# groff and man for the check of strtable's manual page, bash-completion for where its completion
# goes; Mono's C# compiler and runtime for the C interface's C# host).
STRINGLOADER_BASE_PACKAGES="g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libutfcpp-dev pkg-config acl nlohmann-json3-dev libcsv-dev libgettextpo-dev gettext python3-polib groff-base man-db bash-completion mono-mcs mono-runtime"
