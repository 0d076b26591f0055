"""The Python package against plain Python at the same jobs, on one table of strings.

    python3 python_rows.py TABLE ROUNDS

TABLE is a plain table file; its strings are loaded and saved (to files beside it) in turns
with plain Python's own reading and writing, ROUNDS rounds each, in alternating order. Prints
each row with its bound and its verdict; exits 1 when a bound is not met.
"""

import os
import statistics
import sys
import time

import stringloader


def plain_load(path):
    with open(path, "rb") as f:
        return f.read()[2:].decode("utf-16-le").split()


def plain_save(path, strings):
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + "\r\n".join(strings).encode("utf-16-le"))
        f.flush()
        os.fsync(f.fileno())


def timed(job):
    start = time.perf_counter()
    job()
    return (time.perf_counter() - start) * 1000


def medians(jobs, rounds):
    """Return the median milliseconds of each job, run in alternating order each round."""
    times = {name: [] for name in jobs}
    names = list(jobs)
    for r in range(rounds):
        for name in names if r % 2 == 0 else reversed(names):
            times[name].append(timed(jobs[name]))
    return {name: statistics.median(values) for name, values in times.items()}


def row(target, ours, theirs, bound):
    ratio = ours / theirs
    met = ratio <= bound
    print("| %-58s | %-28s | %-9s | %-12s |" % (target, "%.2f (%.1f / %.1f ms)" % (ratio, ours, theirs),
                                               "<= %g" % bound, "met" if met else "NOT met"))
    return met


def main():
    table, rounds = sys.argv[1], int(sys.argv[2])
    strings = plain_load(table)
    assert stringloader.load(table) == strings, "the package reads the table otherwise"
    out_package = table + ".package.txt"
    out_plain = table + ".plain.txt"
    ms = medians({
        "load": lambda: stringloader.load(table),
        "plain_load": lambda: plain_load(table),
        "save": lambda: stringloader.save(out_package, strings),
        "plain_save": lambda: plain_save(out_plain, strings),
    }, rounds)
    with open(out_package, "rb") as a, open(out_plain, "rb") as b:
        assert a.read() == b.read(), "the package wrote other bytes"
    tenth = strings[:len(strings) // 10]
    small = medians({"save": lambda: stringloader.save(out_package, tenth)}, rounds)
    for path in (out_package, out_plain):
        os.remove(path)
    count = "{:,}".format(len(strings))
    ok = row("Python load / open().read()[2:].decode().split(), %s" % count, ms["load"], ms["plain_load"], 1.0)
    ok &= row("Python save / join, encode, write, fsync, %s" % count, ms["save"], ms["plain_save"], 1.0)
    print("Python save: %.1f ms for %s strings, %.1f ms for %s (%.1f times for 10 times the strings)."
          % (small["save"], "{:,}".format(len(tenth)), ms["save"], count, ms["save"] / small["save"]))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
