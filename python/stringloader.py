"""String tables from Python, through StringLoader's C interface (ctypes).

    import stringloader
    stringloader.save("menu.txt", ["Open", "Close", "\U0001F600"])
    stringloader.load("menu.txt")          # ['Open', 'Close', '😀']

The library is the one STRINGLOADER_LIBRARY names (a path), or else the one the system's loader
finds (libstringloader_c.so.1, stringloader_c.dll). Failures raise StringLoaderError, whose
.result is the C interface's name for the cause ("SL_NOT_FOUND", ...).
"""

import ctypes
import ctypes.util
import os
import sys

__all__ = ["load", "save", "StringLoaderError"]

RESULT_NAMES = (
    "SL_OK", "SL_NOT_FOUND", "SL_ACCESS_DENIED", "SL_IN_USE", "SL_NO_SPACE", "SL_INVALID_NAME",
    "SL_NOT_A_TABLE", "SL_TOO_LARGE", "SL_INVALID_STRING", "SL_NO_MEMORY", "SL_INVALID_ARGUMENT",
    "SL_IO_ERROR",
)

_unit_p = ctypes.POINTER(ctypes.c_uint16)
_library = None


class StringLoaderError(Exception):
    """A call of the library that did nothing; .result names why, .path is the table's name."""

    def __init__(self, code, path=None):
        self.code = code
        self.result = RESULT_NAMES[code] if 0 <= code < len(RESULT_NAMES) else "result %d" % code
        self.path = path
        text = _lib().sl_result_text(code).decode("ascii")
        super().__init__("%s: %s" % (path, text) if path is not None else text)


def _load_library():
    path = os.environ.get("STRINGLOADER_LIBRARY")
    if path:
        return ctypes.CDLL(path)
    if sys.platform == "win32":
        return ctypes.CDLL("stringloader_c.dll")
    for name in ("libstringloader_c.so.1", ctypes.util.find_library("stringloader_c")):
        if name:
            try:
                return ctypes.CDLL(name)
            except OSError:
                pass
    raise OSError("libstringloader_c not found: set STRINGLOADER_LIBRARY to its path")


def _lib():
    global _library
    if _library is None:
        lib = _load_library()
        table_pp = ctypes.POINTER(ctypes.c_void_p)
        for name, args, result in (
            ("sl_open", (_unit_p, table_pp), ctypes.c_int),
            ("sl_create", (_unit_p, table_pp), ctypes.c_int),
            ("sl_count", (ctypes.c_void_p,), ctypes.c_uint32),
            ("sl_get", (ctypes.c_void_p, ctypes.c_uint32, ctypes.POINTER(ctypes.c_uint32)), _unit_p),
            ("sl_replace", (ctypes.c_void_p, ctypes.POINTER(_unit_p), ctypes.c_uint32), ctypes.c_int),
            ("sl_save", (ctypes.c_void_p,), ctypes.c_int),
            ("sl_close", (ctypes.c_void_p,), None),
            ("sl_result_text", (ctypes.c_int,), ctypes.c_char_p),
        ):
            function = getattr(lib, name)
            function.argtypes = args
            function.restype = result
        _library = lib
    return _library


def _units(text):
    """A str as zero-terminated UTF-16 (lone surrogates kept as units)."""
    data = text.encode("utf-16-le", "surrogatepass")
    return (ctypes.c_uint16 * (len(data) // 2 + 1)).from_buffer_copy(data + b"\0\0")


def _open(path, function):
    lib = _lib()
    name = os.fspath(path)
    if not isinstance(name, str):
        name = os.fsdecode(name)
    if "\0" in name:  # the C side would see the name cut there
        raise StringLoaderError(RESULT_NAMES.index("SL_INVALID_NAME"), name)
    table = ctypes.c_void_p()
    result = function(ctypes.cast(_units(name), _unit_p), ctypes.byref(table))
    if result != 0:
        raise StringLoaderError(result, name)
    return lib, table, name


def load(path):
    """The strings of the table file path, in order."""
    lib, table, _ = _open(path, _lib().sl_open)
    try:
        strings = []
        length = ctypes.c_uint32()
        for index in range(lib.sl_count(table)):
            units = lib.sl_get(table, index, ctypes.byref(length))
            strings.append(ctypes.string_at(units, 2 * length.value).decode("utf-16-le", "surrogatepass"))
        return strings
    finally:
        lib.sl_close(table)


def save(path, strings):
    """Writes strings (at least one; none empty or holding a space, tab, CR or LF) to path."""
    strings = list(strings)
    if not all(isinstance(s, str) for s in strings):
        raise TypeError("save() takes a list of str")
    if any("\0" in s for s in strings):  # cut there on the C side: it would not read back
        raise StringLoaderError(RESULT_NAMES.index("SL_INVALID_STRING"), os.fspath(path))
    lib, table, name = _open(path, _lib().sl_create)
    try:
        buffers = [_units(s) for s in strings]
        pointers = (_unit_p * max(len(buffers), 1))(*[ctypes.cast(b, _unit_p) for b in buffers])
        result = lib.sl_replace(table, pointers, len(buffers))
        if result == 0:
            result = lib.sl_save(table)
        if result != 0:
            raise StringLoaderError(result, name)
    finally:
        lib.sl_close(table)
