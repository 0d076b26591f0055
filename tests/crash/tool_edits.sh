#!/usr/bin/env bash
# The crash test's run of strtable: edits of a table (set, append, insert, delete, import) and
# exports of it with -o, one step a version. The same steps, run first where no power fails,
# give the bytes each file must hold after each version, which the replay compares byte for byte.
# Usage: tool_edits.sh expect STRTABLE WORK     the inputs in WORK, and WORK/expected/FILE.V
#                                               (no FILE.V: FILE is not there after version V)
#        tool_edits.sh setup STRTABLE WORK DIR  version 0 in DIR
#        tool_edits.sh run|control STRTABLE WORK DIR MARKS LOG FIRST LAST
#            versions FIRST..LAST in DIR, around each "begin V SIZE" and "done V SIZE" appended
#            to MARKS (SIZE the write log's size then); control writes each version's expected
#            bytes over the old ones in place, unflushed, in place of strtable, which the replay
#            must find bad states in
set -euo pipefail

readonly kFiles="table.txt out.json"
readonly kVersions=8

# Version v's command, run in dir.
step() {
    local strtable=$1 work=$2 dir=$3 v=$4 t=$3/table.txt
    case $v in
        1) "$strtable" set "$t" 17 edited-by-set ;;
        2) "$strtable" append "$t" appended-1 appended-2 appended-3 ;;
        3) "$strtable" insert "$t" 1000 inserted-1 inserted-2 ;;
        4) "$strtable" delete "$t" 20-2999 ;;
        5) "$strtable" export "$t" --format json -o "$dir/out.json" ;;
        6) "$strtable" import "$t" "$work/second.lines" ;;
        7) "$strtable" export "$t" --format json -o "$dir/out.json" ;;
        8) "$strtable" insert "$t" 0 $(seq -f 'first-%g' 100) ;;
        *) echo "tool_edits.sh: no version $v" >&2; return 1 ;;
    esac >/dev/null
}

# Strings of 20 to 60 letters, each naming its list and index.
make_lines() {
    awk -v name="$1" -v count="$2" 'BEGIN {
        srand(count);
        for (i = 0; i < count; i++) {
            s = name "-" i "-";
            n = 12 + int(rand() * 40);
            for (k = 0; k < n; k++) s = s sprintf("%c", 97 + int(rand() * 26));
            print s;
        }
    }'
}

log_size() { stat -c %s "$1"; }

mode=$1 strtable=$2 work=$3
case $mode in
    expect)
        make_lines first 40000 >"$work/first.lines"
        make_lines second 52000 >"$work/second.lines"
        rm -rf "$work/expected" "$work/expect.run"
        mkdir -p "$work/expected" "$work/expect.run"
        "$strtable" import "$work/expect.run/table.txt" "$work/first.lines"
        for ((v = 0; v <= kVersions; v++)); do
            [ "$v" -eq 0 ] || step "$strtable" "$work" "$work/expect.run" "$v"
            for f in $kFiles; do
                [ ! -e "$work/expect.run/$f" ] || cp "$work/expect.run/$f" "$work/expected/$f.$v"
            done
        done
        rm -rf "$work/expect.run"
        echo "$kVersions"
        ;;
    setup)
        "$strtable" import "$4/table.txt" "$work/first.lines"
        cmp -s "$4/table.txt" "$work/expected/table.txt.0"
        ;;
    run | control)
        dir=$4 marks=$5 log=$6 first=$7 last=$8
        for ((v = first; v <= last; v++)); do
            echo "begin $v $(log_size "$log")" >>"$marks"
            if [ "$mode" = run ]; then
                step "$strtable" "$work" "$dir" "$v"
            else
                for f in $kFiles; do
                    [ -e "$work/expected/$f.$v" ] || continue
                    cmp -s "$work/expected/$f.$v" "$dir/$f" 2>/dev/null && continue
                    # Not truncated first, as the library's control: the file system would then
                    # start writing the data out by itself.
                    dd if="$work/expected/$f.$v" of="$dir/$f" conv=notrunc status=none
                    truncate -s "$(stat -c %s "$work/expected/$f.$v")" "$dir/$f"
                done
            fi
            echo "done $v $(log_size "$log")" >>"$marks"
        done
        ;;
    *) echo "tool_edits.sh: unknown mode '$mode'" >&2; exit 2 ;;
esac
