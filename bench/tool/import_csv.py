"""import TABLE INPUT (CSV): the string column, by the index column, saved as the table"""
import csv
import sys
from table import write_strings

with open(sys.argv[2], newline="", encoding="utf-8-sig") as f:
    rows = csv.reader(f, strict=True)
    header = [name.lower() for name in next(rows)]
    index, string = header.index("index"), header.index("string")
    strings = {}
    for row in rows:
        strings[int(row[index])] = row[string]
write_strings(sys.argv[1], [strings[i] for i in range(len(strings))])
