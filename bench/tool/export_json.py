"""export TABLE -o OUT (JSON): the strings as one array"""
import json
import sys
from table import read_strings

with open(sys.argv[2], "w", encoding="utf-8") as f:
    json.dump(read_strings(sys.argv[1]), f)
    f.write("\n")
