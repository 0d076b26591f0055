"""insert FILE INDEX TEXT..."""
import sys
from table import read_strings, write_strings

path, index = sys.argv[1], int(sys.argv[2])
strings = read_strings(path)
strings[index:index] = sys.argv[3:]
write_strings(path, strings)
