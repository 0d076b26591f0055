"""check FILE: the mark, text after a zero unit, an odd byte count, lone surrogates, invisible
characters inside strings; then the form and the count."""
import re
import sys
from table import MARK, XOR, is_plain

INVISIBLE = re.compile("[\u00a0\u202f\u2007\u00ad\u200b-\u200f\u2060\u180e\ufeff\u061c\u000b\u000c\u0085"
                       "\u2028\u2029\u3000\u202a-\u202e\u2066-\u2069\u1680\u2000-\u200a\u205f"
                       "\u0000-\u0008\u000e-\u001f\u007f-\u009f]")

path = sys.argv[1]
with open(path, "rb") as f:
    data = f.read()
if not is_plain(path):
    data = data.translate(XOR)
problems = []
if data[:2] != MARK:
    problems.append("no byte order mark")
else:
    text = data[2:len(data) - len(data) % 2].decode("utf-16-le", "surrogatepass")
    if len(data) % 2:
        problems.append("an odd byte count")
    if "\0" in text:
        problems.append("a zero unit at byte %d" % (2 + 2 * text.index("\0")))
        text = text.split("\0", 1)[0]
    try:
        text.encode("utf-16-le")
    except UnicodeEncodeError as error:
        problems.append("a lone surrogate at byte %d" % (2 + 2 * error.start))
for problem in problems:
    print("%s: error: %s" % (path, problem))
if not problems:
    for match in INVISIBLE.finditer(text.replace("\r\n", " ").replace("\t", " ")):
        print("%s: warning: U+%04X at byte %d" % (path, ord(match.group()), 2 + 2 * match.start()))
    print("%s: %s table, %d strings" % (path, "plain" if is_plain(path) else "encoded", len(text.split())))
