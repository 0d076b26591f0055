"""The errors and the warning the package raises."""

import os
from typing import Dict, Optional, Tuple, Type

from ._results import Result, result_text

__all__ = ["StringLoaderError", "StringLoaderWarning", "make_error"]

# Causes the platform reports; the others are the library's own findings.
_PLATFORM_CAUSES = frozenset({Result.NOT_FOUND, Result.ACCESS_DENIED, Result.IN_USE, Result.NO_SPACE,
                              Result.INVALID_NAME, Result.TOO_LARGE, Result.NO_MEMORY, Result.IO_ERROR})


def _printable(name: Optional[str]) -> Optional[str]:
    """Return a file name that any stream can print: characters no encoding holds escaped."""
    if name is None:
        return None
    return name.encode("utf-8", "backslashreplace").decode("utf-8")


class StringLoaderError(OSError):
    """A call of the library that did nothing.

    ``result`` is the :class:`Result` that says why; ``errno``, ``strerror`` and ``filename`` are
    set as for any :class:`OSError` (``errno`` is ``None`` when the platform reported no error).
    For a list that would not read back, ``index`` is the first string at fault and ``reason``
    says why; both are ``None`` otherwise. A cause the platform reports is raised as the matching
    built-in subclass of :class:`OSError` too (``FileNotFoundError``, ``IsADirectoryError``, ...).
    """

    result: Result
    index: Optional[int]
    reason: Optional[str]

    def __init__(self, result: int, filename: Optional[str] = None, *, errno: Optional[int] = None,
                 strerror: Optional[str] = None, winerror: Optional[int] = None,
                 index: Optional[int] = None, reason: Optional[str] = None) -> None:
        self.result = Result(result)
        if strerror is None:
            strerror = result_text(self.result)
        if winerror is not None:
            super().__init__(errno, strerror, filename, winerror)
        else:
            super().__init__(errno, strerror, filename)
        self.index = index
        self.reason = reason

    def __str__(self) -> str:
        text = self.strerror or result_text(self.result)
        if self.reason is not None:
            text = "%s (string %d %s)" % (text, self.index, self.reason) if self.index is not None \
                else "%s (%s)" % (text, self.reason)
        name = _printable(self.filename)
        return text if name is None else "%s: %s" % (name, text)

    def __reduce__(self):  # type: ignore[override]
        return (make_error, (self.result, self.filename, self.errno, self.strerror,
                             getattr(self, "winerror", None), self.index, self.reason))


class StringLoaderWarning(UserWarning):
    """A table loaded, but not whole: the text stopped at a zero unit with bytes after it.

    ``filename`` is the table's name and ``offset`` the byte offset of that zero unit in the
    file. The bytes after it are not in the table, and a save does not write them.
    """

    def __init__(self, filename: str, offset: int) -> None:
        self.filename = filename
        self.offset = offset
        super().__init__(filename, offset)

    def __str__(self) -> str:
        return ("%s: the text stops at a zero unit at byte %d; what follows it is not read, and a "
                "save would not keep it" % (_printable(self.filename), self.offset))

    def __reduce__(self):  # type: ignore[override]
        return (type(self), (self.filename, self.offset))


_CLASSES: Dict[Type[OSError], Type[StringLoaderError]] = {}


def _error_class(errno: Optional[int], winerror: Optional[int]) -> Type[StringLoaderError]:
    """Return StringLoaderError, or its subclass that is also the built-in for the error."""
    if errno is None and winerror is None:
        return StringLoaderError
    builtin = type(OSError(errno, "", None, winerror) if winerror is not None else OSError(errno, ""))
    if builtin is OSError:
        return StringLoaderError
    if builtin not in _CLASSES:
        name = "StringLoader" + builtin.__name__
        _CLASSES[builtin] = type(name, (StringLoaderError, builtin), {"__module__": "stringloader", "__doc__":
                                 "A StringLoaderError that is also a %s." % builtin.__name__})
    return _CLASSES[builtin]


def make_error(result: int, filename: Optional[str] = None, errno: Optional[int] = None,
               strerror: Optional[str] = None, winerror: Optional[int] = None, index: Optional[int] = None,
               reason: Optional[str] = None) -> StringLoaderError:
    """Return the error for a result and the platform's error (0 or None for none)."""
    if not errno:
        errno = None
    if not winerror:
        winerror = None
    if Result(result) not in _PLATFORM_CAUSES:
        errno = winerror = None
    if strerror is None and errno is not None and winerror is None:
        strerror = os.strerror(errno)
    cls = _error_class(errno, winerror)
    return cls(result, filename, errno=errno, strerror=strerror, winerror=winerror, index=index, reason=reason)

