#!/usr/bin/env bash
# scripts/test with the Windows toolchains and FUSE out of reach, whatever this machine has:
# under CI the Windows and the crash stages fail the run in one line, elsewhere they are skipped
# and the summary says why; an unknown stage is a usage error; a stage names the packages it lacks
# instead of installing them; a package install waits for a held package lock; STRINGLOADER_JOBS
# sets the job count.
# Usage: stages_test.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/path" "$work/fake"

# Every command on PATH but Wine's, the cross compilers' and FUSE's.
IFS=: read -r -a directories <<<"$PATH"
for directory in "${directories[@]}"; do
    for program in "$directory"/*; do
        name=${program##*/}
        case $name in wine* | *-w64-mingw32-* | fusermount3) continue ;; esac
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
# The first tool the stage looks for is the cross compiler.
missing="i686-w64-mingw32-g\+\+-win32 not found on PATH"
expect "outside CI" 0 "^   windows +skipped +$missing$" "$work/local.out" "$status"

status=0
CI=true PATH="$hidden_path" bash "$source_dir/scripts/test" windows >"$work/ci.out" 2>&1 || status=$?
expect "under CI" 1 "^== windows: FAILED +$missing \(under CI no stage may be skipped\)$" \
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

# apt-get that meets the package lists' lock held twice, then runs.
mkdir -p "$work/apt"
cat >"$work/apt/apt-get" <<EOF
#!/bin/sh
count=\$(cat "$work/apt/tries" 2>/dev/null || echo 0)
echo \$((count + 1)) >"$work/apt/tries"
[ "\$count" -ge 2 ] && { echo "updated"; exit 0; }
echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
exit 100
EOF
chmod +x "$work/apt/apt-get"
status=0
PATH="$work/apt:$PATH" STRINGLOADER_APT_RETRY_SECONDS=0 \
    bash -c ". '$source_dir/scripts/lib/packages.sh'; apt_get update" >"$work/lock.out" 2>&1 || status=$?
expect "held package lock" 0 "^updated$" "$work/lock.out" "$status"
expect "held package lock, tries" 0 "^3$" "$work/apt/tries" "$status"

# A stage whose packages are missing does not install them: it names them and scripts/install.
mkdir -p "$work/none"
printf '#!/bin/sh\nexit 1\n' >"$work/none/dpkg-query"
chmod +x "$work/none/dpkg-query"
status=0
PATH="$work/none:$PATH" bash -c ". '$source_dir/scripts/lib/packages.sh'; . '$source_dir/scripts/lib/stages.sh'
    stage_packages probe pkg-one pkg-two; need_packages probe || echo \"\$stage_reason\"" >"$work/need.out" 2>&1 \
    || status=$?
expect "missing packages" 0 "^missing pkg-one pkg-two \(scripts/install probe installs them\)$" "$work/need.out" "$status"

# Every build's job count: STRINGLOADER_JOBS, the cores without it, and nothing else.
for jobs in 3 abc 0; do
    status=0
    STRINGLOADER_JOBS=$jobs bash -c ". '$source_dir/scripts/lib/jobs.sh'; build_jobs" >"$work/jobs.out" 2>&1 || status=$?
    case $jobs in
        3) expect "jobs $jobs" 0 "^3$" "$work/jobs.out" "$status" ;;
        *) expect "jobs $jobs" 2 "^STRINGLOADER_JOBS must be a positive whole number" "$work/jobs.out" "$status" ;;
    esac
done
status=0
env -u STRINGLOADER_JOBS bash -c ". '$source_dir/scripts/lib/jobs.sh'; build_jobs" >"$work/jobs.out" 2>&1 || status=$?
expect "jobs by default" 0 "^$(nproc)$" "$work/jobs.out" "$status"

# The default stage's view of a new machine: no Windows tool found, the same working directory.
if [ "$(id -u)" -eq 0 ]; then
    status=0
    (cd "$work" && bash "$source_dir/scripts/lib/without-windows-tools.sh" bash -c \
        'pwd; for tool in wine wineboot i686-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-win32 clang-cl-14; do
             command -v "$tool" || echo "hidden $tool"; done') >"$work/hidden.out" 2>&1 || status=$?
    expect "toolchains hidden, directory kept" 0 "^$work$" "$work/hidden.out" "$status"
    expect "toolchains hidden" 0 "^hidden wine$" "$work/hidden.out" "$status"
    if [ "$(grep -c '^hidden ' "$work/hidden.out")" -ne 5 ]; then
        echo "FAIL: a Windows tool is still in sight:"; cat "$work/hidden.out"; failures=$((failures + 1))
    fi
fi

[ "$failures" -eq 0 ] && echo "all stage checks passed"
exit "$failures"
