"""append FILE TEXT..."""
import sys
from table import read_strings, write_strings

path = sys.argv[1]
strings = read_strings(path)
strings.extend(sys.argv[2:])
write_strings(path, strings)
