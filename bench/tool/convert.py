"""convert IN OUT"""
import sys
from table import read_strings, write_strings

write_strings(sys.argv[2], read_strings(sys.argv[1]))
