"""Tables: one file's strings, open in the library, and the whole-file shortcuts."""

import codecs
import operator
import errno as _errno
import ctypes
import os
import threading
import warnings
from typing import Iterable, Iterator, List, Optional, Union, overload

from . import _library
from ._errors import StringLoaderError, StringLoaderWarning, make_error
from ._results import Result

__all__ = ["Table", "open", "create", "load", "save"]

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

_decode_units = codecs.getdecoder("utf-16-le")
_SEPARATORS = {" ": "holds a space", "\t": "holds a tab", "\r": "holds a carriage return",
               "\n": "holds a line feed", "\0": "holds a zero"}


def _name_of(path: PathLike) -> str:
    name = os.fspath(path)
    return os.fsdecode(name) if isinstance(name, bytes) else name


def _units(text: str) -> "ctypes.Array[ctypes.c_uint16]":
    """Return text as zero-terminated UTF-16 (lone surrogates kept as units)."""
    data = text.encode("utf-16-le", "surrogatepass")
    return (ctypes.c_uint16 * (len(data) // 2 + 1)).from_buffer_copy(data + b"\0\0")


def _decode(address: int, units: int) -> str:
    data = (ctypes.c_char * (2 * units)).from_address(address)
    return _decode_units(memoryview(data), "surrogatepass")[0]  # type: ignore[arg-type]


def _platform_error() -> "tuple[int, int]":
    if _library.use_last_error:
        return 0, ctypes.get_last_error()
    return ctypes.get_errno(), 0


def _clear_platform_error() -> None:
    if _library.use_last_error:
        ctypes.set_last_error(0)
    else:
        ctypes.set_errno(0)


def _failure(result: int, filename: Optional[str]) -> StringLoaderError:
    errno, winerror = _platform_error()
    # The library refuses a directory as it refuses a file it may not open; told apart here, as
    # the name it opened is the one given (the package sets no default directory).
    if result == Result.ACCESS_DENIED and filename is not None and os.path.isdir(filename):
        errno, winerror = _errno.EISDIR, 0
    return make_error(result, filename, errno, None, winerror)


def _reason(strings: List[str], index: int) -> str:
    """Return why strings[index] would not read back."""
    string = strings[index]
    if string == "":
        return "is empty"
    for unit, reason in _SEPARATORS.items():
        if unit in string:
            return reason
    return "would not read back"


def _check_strings(strings: Iterable[str]) -> List[str]:
    """Return the strings as a list of our own; each is checked to be a str as they are joined."""
    if isinstance(strings, str):
        raise TypeError("strings must be an iterable of str, not a str")
    return list(strings)


def _unpacked(address: ctypes.c_void_p, length: int) -> List[str]:
    """Return the strings of an array the library packed, and free it."""
    if not address.value:
        return []
    try:
        strings = _decode(address.value, length).split("\0")
    finally:
        _library.library().sl_free(address)
    strings.pop()  # what follows the last zero unit
    return strings


def _refusal(result: int, filename: str, items: List[str], index: int) -> StringLoaderError:
    """Return the error for a refused list, saying which string and why."""
    if result != Result.INVALID_STRING:
        return _failure(result, filename)
    if not items:
        return make_error(result, filename, reason="no strings")
    return make_error(result, filename, index=index, reason=_reason(items, index))


def _packed(items: List[str], filename: str) -> bytes:
    """Return the strings as UTF-16 units, each followed by a zero unit."""
    items.append("")
    try:
        text = "\0".join(items)
    finally:
        items.pop()
    if text.count("\0") != len(items):
        index = next(i for i, string in enumerate(items) if "\0" in string)
        raise make_error(Result.INVALID_STRING, filename, index=index, reason="holds a zero")
    return text.encode("utf-16-le", "surrogatepass")


class Table:
    """The strings of one table file, open in the library.

    Made by :func:`open` (the file's strings) or :func:`create` (none yet); read by index, by
    slice or in a loop; changed as a whole with :meth:`replace`; written with :meth:`save`. Any
    number of threads may read a table at once while none replaces, saves or closes it.
    """

    def __init__(self, handle: int, filename: str) -> None:
        """Take over an open handle of the C interface; use :func:`open` or :func:`create`."""
        self._handle: Optional[int] = handle
        self._filename = filename
        self._closing = threading.Lock()

    @property
    def filename(self) -> str:
        """The name the table was opened or created under."""
        return self._filename

    @property
    def closed(self) -> bool:
        """Whether :meth:`close` was called."""
        return self._handle is None

    def _live(self) -> int:
        handle = self._handle
        if handle is None:
            raise ValueError("operation on a closed table")
        return handle

    def __len__(self) -> int:
        return int(_library.library().sl_count(self._live()))

    def _get(self, handle: int, index: int) -> str:
        length = ctypes.c_uint32()
        address = _library.library().sl_get(handle, index, ctypes.byref(length))
        if address is None:
            raise IndexError("table index out of range")
        return _decode(address, length.value)

    @overload
    def __getitem__(self, index: int) -> str: ...

    @overload
    def __getitem__(self, index: slice) -> List[str]: ...

    def __getitem__(self, index: Union[int, slice]) -> Union[str, List[str]]:
        handle = self._live()
        count = _library.library().sl_count(handle)
        if isinstance(index, slice):
            indices = range(*index.indices(count))
            if len(indices) > 64:
                return self._all(handle)[index]
            return [self._get(handle, i) for i in indices]
        position = operator.index(index)
        if position < 0:
            position += count
        if not 0 <= position < count:
            raise IndexError("table index out of range")
        return self._get(handle, position)

    def __iter__(self) -> Iterator[str]:
        return iter(self._all(self._live()))

    def _all(self, handle: int) -> List[str]:
        address = ctypes.c_void_p()
        length = ctypes.c_uint32()
        result = _library.library().sl_get_all(handle, ctypes.byref(address), ctypes.byref(length))
        if result != Result.OK:
            raise make_error(result, self._filename)
        return _unpacked(address, length.value)

    def tolist(self) -> List[str]:
        """Return every string, in order."""
        return self._all(self._live())

    def replace(self, strings: Iterable[str]) -> None:
        """Replace every string of the table (the file is not written until :meth:`save`).

        Raises :class:`TypeError` unless strings is an iterable of str (a str itself is not),
        and :class:`StringLoaderError` (``Result.INVALID_STRING``, with ``index`` and ``reason``)
        unless every string reads back as given: at least one, none empty, none holding a
        space, tab, carriage return, line feed or zero.
        """
        items = _check_strings(strings)
        self._replace_packed(items, _packed(items, self._filename))

    def _replace_packed(self, items: List[str], data: bytes) -> None:
        index = ctypes.c_uint32()
        result = _library.library().sl_replace_all(self._live(), data, len(data) // 2, ctypes.byref(index))
        if result != Result.OK:
            raise _refusal(result, self._filename, items, index.value)

    def save(self) -> None:
        """Write the table to its file, replacing the old file whole or leaving it untouched."""
        lib = _library.library()
        handle = self._live()
        _clear_platform_error()
        result = lib.sl_save(handle)
        if result == Result.INVALID_ARGUMENT and lib.sl_count(handle) == 0:
            raise make_error(Result.INVALID_STRING, self._filename, reason="no strings")
        if result != Result.OK:
            raise _failure(result, self._filename)

    def close(self) -> None:
        """Release the table and its strings; closing again does nothing."""
        with self._closing:
            handle, self._handle = self._handle, None
        if handle is not None:
            _library.library().sl_close(handle)

    def __enter__(self) -> "Table":
        self._live()
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            try:
                self.close()
            except Exception:  # noqa: BLE001 (at interpreter exit the module may be gone)
                pass

    def __repr__(self) -> str:
        state = "closed" if self._handle is None else "%d strings" % len(self)
        return "<stringloader.Table %r, %s>" % (self._filename, state)


def _unit_name(path: PathLike) -> "tuple[str, ctypes._Pointer[ctypes.c_uint16]]":
    filename = _name_of(path)
    if "\0" in filename:  # the C side would see the name cut there
        raise make_error(Result.INVALID_NAME, filename)
    return filename, ctypes.cast(_units(filename), _library._unit_p)


def _warn_of_stop(filename: str, stop: int) -> None:
    if stop:
        warnings.warn(StringLoaderWarning(filename, stop), stacklevel=3)


def _open_handle(path: PathLike, load: bool) -> Table:
    filename, name = _unit_name(path)
    lib = _library.library()
    handle = ctypes.c_void_p()
    _clear_platform_error()
    result = (lib.sl_open if load else lib.sl_create)(name, ctypes.byref(handle))
    if result != Result.OK:
        raise _failure(result, filename)
    table = Table(handle.value or 0, filename)
    _warn_of_stop(filename, lib.sl_text_stop(handle))
    return table


def open(path: PathLike) -> Table:  # noqa: A001 (the name a reader of files expects)
    """Open the table file path and return it with its strings.

    Warns with :class:`StringLoaderWarning` when the file's text stopped at a zero unit with
    bytes after it. Raises :class:`StringLoaderError` when nothing was loaded.
    """
    return _open_handle(path, True)


def create(path: PathLike) -> Table:
    """Return a table of no strings for path; nothing is read or written until :meth:`Table.save`."""
    return _open_handle(path, False)


def load(path: PathLike) -> List[str]:
    """Return the strings of the table file path, in order (warns as :func:`open` does)."""
    filename, name = _unit_name(path)
    address = ctypes.c_void_p()
    length = ctypes.c_uint32()
    stop = ctypes.c_uint32()
    _clear_platform_error()
    result = _library.library().sl_load_all(name, ctypes.byref(address), ctypes.byref(length), ctypes.byref(stop))
    if result != Result.OK:
        raise _failure(result, filename)
    _warn_of_stop(filename, stop.value)
    return _unpacked(address, length.value)


def save(path: PathLike, strings: Iterable[str]) -> None:
    """Write strings to the table file path, replacing it whole (see :meth:`Table.replace`)."""
    items = _check_strings(strings)
    filename, name = _unit_name(path)
    data = _packed(items, filename)
    index = ctypes.c_uint32()
    _clear_platform_error()
    result = _library.library().sl_save_all(name, data, len(data) // 2, ctypes.byref(index))
    if result != Result.OK:
        raise _refusal(result, filename, items, index.value)
