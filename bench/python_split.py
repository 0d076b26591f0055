#!/usr/bin/env python3
"""Python's own way to read a string table, timed like the benchmarks beside it.

    python_split.py DIRECTORY ROUNDS_10000 ROUNDS_100000 ROUNDS_1000000

Reads DIRECTORY/table-N.txt with open(f, encoding="utf-16").read().split() the given number of
times a size and prints "Python/N milliseconds" (the median) a line.
"""
import gc
import statistics
import sys
import time


def main():
    directory = sys.argv[1]
    for count, rounds in zip((10000, 100000, 1000000), sys.argv[2:5]):
        path = "%s/table-%d.txt" % (directory, count)
        times = []
        for _ in range(int(rounds)):
            gc.collect()
            start = time.perf_counter()
            strings = open(path, encoding="utf-16").read().split()
            times.append(time.perf_counter() - start)
            if len(strings) != count:
                sys.exit("%s: %d strings, not %d" % (path, len(strings), count))
            del strings
        print("Python/%d %.6f" % (count, statistics.median(times) * 1000.0))


if __name__ == "__main__":
    main()
