"""set FILE INDEX TEXT"""
import sys
from table import read_strings, write_strings

path, index, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
strings = read_strings(path)
strings[index] = text
write_strings(path, strings)
