# How many jobs a build (and a test run) of the scripts uses: STRINGLOADER_JOBS, or the cores.
# Usage: jobs=$(build_jobs)

build_jobs() {
    local jobs=${STRINGLOADER_JOBS:-}
    if [ -z "$jobs" ]; then
        jobs=$(nproc 2>/dev/null || echo 2)
    fi
    case $jobs in
        '' | *[!0-9]* | 0)
            echo "STRINGLOADER_JOBS must be a positive whole number, not '$jobs'" >&2
            return 2 ;;
    esac
    echo "$jobs"
}
