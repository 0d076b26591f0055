"""count FILE"""
import sys
from table import read_strings

print(len(read_strings(sys.argv[1])))
