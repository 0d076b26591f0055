"""import TABLE INPUT (JSON): the array's strings saved as the table"""
import json
import sys
from table import write_strings

with open(sys.argv[2], encoding="utf-8") as f:
    write_strings(sys.argv[1], json.load(f))
