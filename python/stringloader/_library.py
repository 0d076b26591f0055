"""Finds the C interface's library and declares its calls, on first use."""

import ctypes
import ctypes.util
import os
import sys
import threading
from typing import Iterator, List, Optional

__all__ = ["library", "use_last_error"]

use_last_error = sys.platform == "win32"

if sys.platform == "win32":
    _NAMES = ["stringloader_c.dll"]
    _BESIDE = ["stringloader.dll"]  # the C++ library the C interface imports
elif sys.platform == "darwin":
    _NAMES = ["libstringloader_c.1.dylib", "libstringloader_c.dylib"]
    _BESIDE = ["libstringloader.1.dylib"]
else:
    _NAMES = ["libstringloader_c.so.1"]
    _BESIDE = ["libstringloader.so.1"]

_HERE = os.path.dirname(os.path.abspath(__file__))
# Where else the library sits when the package is installed into a prefix's site folder
# (lib/pythonX.Y/site-packages, or Lib/site-packages on Windows): the prefix's lib and bin.
_PREFIX_DIRECTORIES = [os.path.join(_HERE, os.pardir, os.pardir, os.pardir),
                       os.path.join(_HERE, os.pardir, os.pardir, os.pardir, os.pardir, "lib"),
                       os.path.join(_HERE, os.pardir, os.pardir, os.pardir, "bin")]

_unit_p = ctypes.POINTER(ctypes.c_uint16)
_uint32_p = ctypes.POINTER(ctypes.c_uint32)
_table_p = ctypes.c_void_p

_SIGNATURES = (
    ("sl_open", (_unit_p, ctypes.POINTER(_table_p)), ctypes.c_int),
    ("sl_create", (_unit_p, ctypes.POINTER(_table_p)), ctypes.c_int),
    ("sl_count", (_table_p,), ctypes.c_uint32),
    ("sl_get", (_table_p, ctypes.c_uint32, _uint32_p), ctypes.c_void_p),
    ("sl_get_all", (_table_p, ctypes.POINTER(ctypes.c_void_p), _uint32_p), ctypes.c_int),
    ("sl_free", (ctypes.c_void_p,), None),
    ("sl_text_stop", (_table_p,), ctypes.c_uint32),
    ("sl_replace_all", (_table_p, ctypes.c_char_p, ctypes.c_uint32, _uint32_p), ctypes.c_int),
    ("sl_save", (_table_p,), ctypes.c_int),
    ("sl_load_all", (_unit_p, ctypes.POINTER(ctypes.c_void_p), _uint32_p, _uint32_p), ctypes.c_int),
    ("sl_save_all", (_unit_p, ctypes.c_char_p, ctypes.c_uint32, _uint32_p), ctypes.c_int),
    ("sl_close", (_table_p,), None),
    ("sl_result_text", (ctypes.c_int,), ctypes.c_char_p),
)

_lock = threading.Lock()
_dll_directories: List[object] = []
_library: Optional[ctypes.CDLL] = None


def _directories() -> Iterator[str]:
    yield _HERE
    for directory in _PREFIX_DIRECTORIES:
        yield os.path.normpath(directory)


def _open(path: str) -> ctypes.CDLL:
    directory = os.path.dirname(path)
    if sys.platform == "win32":
        # The DLL it imports (stringloader.dll) is looked for beside it, and in the folder added.
        _dll_directories.append(os.add_dll_directory(directory))  # type: ignore[attr-defined]
        return ctypes.CDLL(path, use_last_error=True)
    # The C++ library beside it is loaded first, so its name is taken wherever it sits.
    for name in _BESIDE:
        beside = os.path.join(directory, name)
        if os.path.exists(beside):
            ctypes.CDLL(beside, mode=ctypes.RTLD_GLOBAL)
    return ctypes.CDLL(path, use_errno=True)


def _find() -> ctypes.CDLL:
    tried: List[str] = []
    override = os.environ.get("STRINGLOADER_LIBRARY")
    if override:
        return _open(os.path.abspath(override))
    for directory in _directories():
        for name in _NAMES:
            path = os.path.join(directory, name)
            if os.path.exists(path):
                return _open(path)
            tried.append(path)
    for name in _NAMES + [ctypes.util.find_library("stringloader_c") or ""]:
        if name:
            try:
                return ctypes.CDLL(name, use_errno=True, use_last_error=use_last_error)
            except OSError:
                tried.append(name)
    raise OSError("the StringLoader C library was not found; looked for " + ", ".join(tried))


def library() -> ctypes.CDLL:
    """Return the C interface's library, found and declared on the first call."""
    global _library
    if _library is None:
        with _lock:
            if _library is None:
                found = _find()
                for name, arguments, result in _SIGNATURES:
                    function = getattr(found, name)
                    function.argtypes = arguments
                    function.restype = result
                _library = found
    return _library
