"""delete FILE INDEX"""
import sys
from table import read_strings, write_strings

path, index = sys.argv[1], int(sys.argv[2])
strings = read_strings(path)
del strings[index]
write_strings(path, strings)
