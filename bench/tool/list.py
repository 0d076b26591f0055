"""list FILE: index and string a line"""
import sys
from table import read_strings

out = sys.stdout
out.write("".join("%d\t%s\n" % pair for pair in enumerate(read_strings(sys.argv[1]))))
