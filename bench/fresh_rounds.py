#!/usr/bin/env python3
"""Loads of one table, each in a fresh process: the library, the layout floor and the peers.

    fresh_rounds.py BIN_DIR TABLE COUNT ROUNDS [--python PYTHON]

Every round runs each program once, in an order shuffled anew (a fixed seed), so no program
always follows another. Times are processor time (user and system, page faults included), not
wall time, so that other work on a shared machine does not count: programs print their own for
the part they time; the "whole" rows are the whole process's, as the kernel counts it. Prints "Fresh<name>/COUNT milliseconds" (the
median over the rounds) a line; a program that is not there (Qt without qt6-base-dev) is left out.
"""
import os
import random
import statistics
import subprocess
import sys

PYTHON_SPLIT = "import sys; open(sys.argv[1], encoding='utf-16').read().split()"


def jobs(bin_dir, table, python):
    load = os.path.join(bin_dir, "stringloader_fresh_load")
    qt = os.path.join(bin_dir, "stringloader_peer_qt")
    out = [
        ("Load", [load, "load", table], False),
        ("WarmLoad", [load, "warm", table], False),
        ("Destroy", [load, "destroy", table], False),
        ("LoadWhole", [load, "whole", table], True),
        ("LayoutFloor", [os.path.join(bin_dir, "stringloader_layout_floor"), table], False),
        ("Vector", [os.path.join(bin_dir, "stringloader_peer_vector"), table], False),
    ]
    if os.path.exists(qt):
        out.append(("QtHand", [qt, "hand", table], False))
        out.append(("QtRegex", [qt, "regex", table], False))
    if python:
        out.append(("PythonWhole", [python, "-c", PYTHON_SPLIT, table], True))
    return out


def run(argv, whole, count):
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, text=True)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("%s: exit status %d" % (" ".join(argv), child.returncode))
    if whole:
        return (usage.ru_utime + usage.ru_stime) * 1000.0
    ms, strings = output.split()
    if int(strings) != count:
        sys.exit("%s: %s strings, not %d" % (" ".join(argv), strings, count))
    return float(ms)


def main():
    bin_dir, table, count, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    python = sys.argv[6] if len(sys.argv) > 6 and sys.argv[5] == "--python" else None
    todo = jobs(bin_dir, table, python)
    times = {name: [] for name, _, _ in todo}
    order = random.Random(count)
    for _ in range(rounds):
        order.shuffle(todo)
        for name, argv, whole in todo:
            times[name].append(run(argv, whole, count))
    for name, values in sorted(times.items()):
        print("Fresh%s/%d %.6f" % (name, count, statistics.median(values)))


if __name__ == "__main__":
    main()
