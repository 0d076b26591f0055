#!/usr/bin/python3
"""Times strtable against the Python scripts beside this file, job by job, on one table, and its
exchange formats against Python's json and csv and against gettext's own tools on the same files.

    run.py STRTABLE TABLE.txt [REPETITIONS [JOB,JOB...]] [--memory=BIG.txt ...]

Each job runs REPETITIONS times for each side, the two sides taking turns; the medians of the
wall time and of the peak resident memory (the kernel's maxrss of the process) count. A job
that writes starts from a fresh copy of the table each time, made outside the timing. Prints
one line a target with its bound and verdict; exits 1 when a target is not met.

Then the memory rows: on TABLE and on each --memory table, the peak of every export and import
against the peak of loading the same table (count), at most MEMORY_BOUND times it. These run
strtable alone, REPETITIONS times a job (at most 3 on a --memory table), medians again.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"

# name, arguments after the program (WORK is the working copy, TABLE the table itself, OUT a
# file written, JSON, CSV and PO the table in those formats), whether the job writes, its time
# bound, its memory bound (None: memory is not a target) and, where the peer is no Python script
# of the job's name, the peer's command line.
JOBS = [
    ("set", ["set", "WORK", "500000", "changed"], True, 1.0, 1.0),
    ("insert", ["insert", "WORK", "500000", "new"], True, 1.0, 1.0),
    ("delete", ["delete", "WORK", "500000"], True, 1.0, 1.0),
    ("append", ["append", "WORK", "new"], True, 1.0, 1.0),
    ("convert", ["convert", "TABLE", "OUT"], True, 1.0, 1.0),
    ("count", ["count", "TABLE"], False, 0.8, None),
    ("list", ["list", "TABLE"], False, 0.8, None),
    ("check", ["check", "TABLE"], False, 0.8, None),
    ("import_json", ["import", "WORK", "JSON", "--format", "json"], True, 1.0, 1.0),
    ("import_csv", ["import", "WORK", "CSV", "--format", "csv"], True, 1.0, 1.0),
    ("export_json", ["export", "TABLE", "--format", "json", "-o", "OUT"], True, 1.0, 1.0),
    ("export_csv", ["export", "TABLE", "--format", "csv", "-o", "OUT"], True, 1.0, 1.0),
    ("import_po", ["import", "WORK", "PO", "--format", "po"], True, 1.0, 1.0,
     ["msgfmt", "--check", "-o", "/dev/null", "PO"]),
    ("export_po", ["export", "TABLE", "--format", "po", "-o", "OUT"], True, 1.0, 1.0, ["msgcat", "-o", "OUT", "PO"]),
]

# The exchange files the jobs read, written by strtable once, outside the timing.
FORMATS = {"JSON": "json", "CSV": "csv", "PO": "po"}

# Every export and import at most this many times the peak memory of loading the table.
MEMORY_BOUND = 1.5
LOAD = ["count", "TABLE"]
MEMORY_JOBS = [
    ("export_lines", ["export", "TABLE", "-o", "OUT"]),
    ("import_lines", ["import", "WORK", "LINES"]),
] + [(name, args) for name, args, *_ in JOBS if name.startswith(("export_", "import_"))]


def python_arguments(args):
    """strtable's arguments less its options (--format F, -o): what the job's script takes."""
    out, skip = [], False
    for a in args:
        if not skip and a not in ("--format", "-o"):
            out.append(a)
        skip = a == "--format"
    return out


def run_once(argv):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        process = subprocess.Popen(argv, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("failed (%d): %s" % (status, " ".join(argv)))
    return elapsed, usage.ru_maxrss * 1024


def exchange_files(tool, table, work_dir):
    """The files the jobs name, the exchange files written from the table."""
    files = {"WORK": os.path.join(work_dir, "work.txt"), "TABLE": table, "OUT": os.path.join(work_dir, "out.dat")}
    for name, format in list(FORMATS.items()) + [("LINES", "lines")]:
        files[name] = os.path.join(work_dir, "table." + format)
        subprocess.run([tool, "export", table, "--format", format, "-o", files[name]], check=True,
                       stderr=subprocess.DEVNULL)
    return files


def peak_of(argv, table, files, writes, repetitions):
    """The median peak memory of a job of strtable's, from a fresh working copy each time."""
    peaks = []
    for _ in range(repetitions):
        if writes:
            shutil.copyfile(table, files["WORK"])
            if os.path.exists(files["OUT"]):
                os.remove(files["OUT"])
        peaks.append(run_once(argv)[1])
    return statistics.median(peaks)


def memory_rows(tool, table, repetitions, chosen):
    """Prints each export's and import's peak against the load's; whether every bound was met."""
    work_dir = tempfile.mkdtemp(prefix="strtable-bench-", dir=os.path.dirname(table))
    met = True
    try:
        files = exchange_files(tool, table, work_dir)
        load = peak_of([tool] + [files.get(a, a) for a in LOAD], table, files, False, repetitions)
        print("memory on %s (%.1f MB): at most %.1f times the peak of loading it (count), %.0f MB" % (
            os.path.basename(table), os.path.getsize(table) / 1e6, MEMORY_BOUND, load / 1e6))
        print("%-13s %10s %7s %6s %8s" % ("job", "peak", "ratio", "bound", "verdict"))
        for name, args in MEMORY_JOBS:
            if chosen is not None and name not in chosen:
                continue
            peak = peak_of([tool] + [files.get(a, a) for a in args], table, files, True, repetitions)
            ratio = peak / load
            met = met and ratio <= MEMORY_BOUND
            print("%-13s %8.0fMB %7.2f %6.1f %8s" % (name, peak / 1e6, ratio, MEMORY_BOUND,
                                                    "met" if ratio <= MEMORY_BOUND else "NOT met"), flush=True)
    finally:
        shutil.rmtree(work_dir)
    return met


def main():
    memory_tables = [os.path.abspath(a[len("--memory="):]) for a in sys.argv[1:] if a.startswith("--memory=")]
    argv = [a for a in sys.argv if not a.startswith("--memory=")]
    tool, table = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    repetitions = int(argv[3]) if len(argv) > 3 else 5
    chosen = argv[4].split(",") if len(argv) > 4 else None
    work_dir = tempfile.mkdtemp(prefix="strtable-bench-", dir=os.path.dirname(table))
    files = exchange_files(tool, table, work_dir)
    work, out = files["WORK"], files["OUT"]
    size = os.path.getsize(table)
    print("table: %s (%.1f MB); %d repetitions a side, medians" % (table, size / 1e6, repetitions))
    print("%-11s %-7s %-44s %s" % ("", "", "------------------- time -------------------",
                                   "---------------- peak memory ---------------"))
    print("%-11s %-7s %10s %10s %7s %6s %8s %10s %10s %7s %6s %8s" % (
        "job", "peer", "strtable", "peer", "ratio", "bound", "verdict", "strtable", "peer", "ratio", "bound",
        "verdict"))
    failed = False
    try:
        for name, args, writes, time_bound, memory_bound, *peer in JOBS:
            if chosen is not None and name not in chosen:
                continue
            args = [files.get(a, a) for a in args]
            if peer:
                peer_name, peer_argv = peer[0][0], [files.get(a, a) for a in peer[0]]
            else:
                peer_name = "Python"
                peer_argv = [PYTHON, os.path.join(HERE, name + ".py")] + python_arguments(args[1:])
            sides = {"strtable": [tool] + args, "Python": peer_argv}
            results = {side: ([], []) for side in sides}
            for _ in range(repetitions):
                for side, argv in sides.items():
                    if writes:
                        shutil.copyfile(table, work)
                        if os.path.exists(out):
                            os.remove(out)
                    elapsed, peak = run_once(argv)
                    results[side][0].append(elapsed)
                    results[side][1].append(peak)
            t = {side: statistics.median(r[0]) for side, r in results.items()}
            m = {side: statistics.median(r[1]) for side, r in results.items()}
            time_ratio = t["strtable"] / t["Python"]
            time_met = time_ratio <= time_bound
            line = "%-11s %-7s %9.3fs %9.3fs %7.2f %6.1f %8s" % (
                name, peer_name, t["strtable"], t["Python"], time_ratio, time_bound, "met" if time_met else "NOT met")
            failed = failed or not time_met
            if memory_bound is not None:
                memory_ratio = m["strtable"] / m["Python"]
                memory_met = memory_ratio <= memory_bound
                failed = failed or not memory_met
                line += " %8.0fMB %8.0fMB %7.2f %6.1f %8s" % (
                    m["strtable"] / 1e6, m["Python"] / 1e6, memory_ratio, memory_bound,
                    "met" if memory_met else "NOT met")
            else:
                line += " %8.0fMB %8.0fMB %7.2f %6s %8s" % (
                    m["strtable"] / 1e6, m["Python"] / 1e6, m["strtable"] / m["Python"], "-", "-")
            print(line, flush=True)
    finally:
        shutil.rmtree(work_dir)
    print("time: wall clock of the whole process; memory: peak resident set (maxrss)")
    for memory_table in [table] + memory_tables:
        print()
        if not memory_rows(tool, memory_table, repetitions if memory_table == table else min(repetitions, 3),
                           chosen):
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
