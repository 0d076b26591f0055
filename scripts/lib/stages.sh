# The stage runner behind scripts/test. Each scripts/lib/stage-*.sh file registers its stages
# with add_stage NAME "what it runs" and defines stage_NAME, which returns 0 when the stage ran
# and passed and non-zero when it failed. A stage that cannot get what it needs says why with
# cannot_run REASON and returns that call's status: under CI (CI=true) that fails the run, anywhere
# else the stage is skipped. Every stage ends up in the summary printed last.

STRINGLOADER_STAGES=()
declare -A STRINGLOADER_STAGE_ABOUT=()
declare -A STRINGLOADER_STAGE_PACKAGES=()
STRINGLOADER_SUMMARY=()
STRINGLOADER_FAILED=0

. "$(dirname "${BASH_SOURCE[0]}")/jobs.sh"
jobs=$(build_jobs)

. "$(dirname "${BASH_SOURCE[0]}")/ci.sh"

add_stage() {
    STRINGLOADER_STAGES+=("$1")
    STRINGLOADER_STAGE_ABOUT[$1]=$2
    STRINGLOADER_STAGE_PACKAGES[$1]=
}

# The Debian packages a stage needs beyond the base ones, which scripts/install installs.
# Usage: stage_packages STAGE PACKAGE...
stage_packages() {
    local stage=$1
    shift
    STRINGLOADER_STAGE_PACKAGES[$stage]=$*
}

cannot_run() {
    stage_reason=$1
    return 1
}

# cannot_run unless the stage's packages are installed: scripts/install installs them before
# any stage runs, so a stage itself never installs.
need_packages() {
    local missing
    # shellcheck disable=SC2086
    missing=$(missing_packages ${STRINGLOADER_STAGE_PACKAGES[$1]})
    [ -z "$missing" ] && return 0
    # shellcheck disable=SC2086
    cannot_run "missing $(echo $missing) (scripts/install $1 installs them)"
}

# cannot_run unless every command is on PATH.
need_commands() {
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null 2>&1 || { cannot_run "$command not found on PATH"; return 1; }
    done
}

# Configures and builds a preset from clean, then runs its tests (a preset without tests fails).
run_preset() {
    local preset=$1
    echo "== $preset: configure and build"
    rm -rf "build/$preset"
    mkdir -p build
    local log="build/$preset.log"
    if ! { cmake --preset "$preset" $(werror_option) && cmake --build --preset "$preset" -j "$jobs"; } >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "== $preset: build failed (full log: $log)" >&2
        return 1
    fi
    echo "== $preset: test"
    ctest --preset "$preset" -j "$jobs" --no-tests=error
}

run_stage() {
    local name=$1 start=$SECONDS status=0 line
    stage_reason=
    echo "== $name: ${STRINGLOADER_STAGE_ABOUT[$name]}"
    "stage_$name" || status=$?
    local took="$((SECONDS - start)) s"
    if [ -n "$stage_reason" ] && in_ci; then
        line="FAILED   $stage_reason (under CI no stage may be skipped)"
        STRINGLOADER_FAILED=1
    elif [ -n "$stage_reason" ]; then
        line="skipped  $stage_reason"
    elif [ "$status" -ne 0 ]; then
        line="FAILED   after $took"
        STRINGLOADER_FAILED=1
    else
        line="ran      $took"
    fi
    echo "== $name: $line"
    STRINGLOADER_SUMMARY+=("$(printf '%-10s %s' "$name" "$line")")
}

print_summary() {
    local line
    echo "== summary"
    for line in "${STRINGLOADER_SUMMARY[@]}"; do echo "   $line"; done
}

stage_usage() {
    local name
    echo "usage: scripts/test [STAGE...]    (no STAGE: every stage, in this order)"
    for name in "${STRINGLOADER_STAGES[@]}"; do
        printf '  %-10s %s\n' "$name" "${STRINGLOADER_STAGE_ABOUT[$name]}"
    done
}
