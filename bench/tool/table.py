"""What a ten-line Python script does with a string table: read it whole, split it, write it back
safely (a temporary file beside it, fsync, rename, fsync of the directory). The scripts beside
this one each do one job of strtable this way, for scripts/bench-tool to time against the tool.
"""
import os

MARK = b"\xff\xfe"
KEY = 0xA7
XOR = bytes(b ^ KEY for b in range(256))


def is_plain(path):
    return os.path.splitext(path)[1].lower() == ".txt"


def read_strings(path):
    with open(path, "rb") as f:
        data = f.read()
    if not is_plain(path):
        data = data.translate(XOR)
    if data[:2] != MARK:
        raise SystemExit("%s: not a string table" % path)
    return data[2:].decode("utf-16-le", "surrogatepass").split("\0", 1)[0].split()


def write_strings(path, strings):
    data = MARK + "\r\n".join(strings).encode("utf-16-le", "surrogatepass")
    if not is_plain(path):
        data = data.translate(XOR)
    directory = os.path.dirname(os.path.abspath(path))
    temporary = os.path.join(directory, ".%s.tmp" % os.path.basename(path))
    with open(temporary, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)
    fd = os.open(directory, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)
