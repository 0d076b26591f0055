"""export TABLE -o OUT (CSV): index,string a record"""
import csv
import sys
from table import read_strings

with open(sys.argv[2], "w", newline="", encoding="utf-8") as f:
    out = csv.writer(f)
    out.writerow(["index", "string"])
    out.writerows(enumerate(read_strings(sys.argv[1])))
