"""The C interface's results and their texts, known without loading the library."""

import enum

__all__ = ["Result", "result_text"]


class Result(enum.IntEnum):
    """Why a call of the library did nothing: the C interface's ``sl_result`` values."""

    OK = 0
    NOT_FOUND = 1
    ACCESS_DENIED = 2
    IN_USE = 3
    NO_SPACE = 4
    INVALID_NAME = 5
    NOT_A_TABLE = 6
    TOO_LARGE = 7
    INVALID_STRING = 8
    NO_MEMORY = 9
    INVALID_ARGUMENT = 10
    IO_ERROR = 11


_TEXTS = {
    Result.OK: "success",
    Result.NOT_FOUND: "no such file or directory",
    Result.ACCESS_DENIED: "permission denied",
    Result.IN_USE: "another program has the file open",
    Result.NO_SPACE: "no space left on the device",
    Result.INVALID_NAME: "not a valid file name",
    Result.NOT_A_TABLE: "not a string table",
    Result.TOO_LARGE: "too large for a string table",
    Result.INVALID_STRING: "a string list that would not read back as given",
    Result.NO_MEMORY: "out of memory",
    Result.INVALID_ARGUMENT: "invalid argument",
    Result.IO_ERROR: "input/output error",
}


def result_text(result: int) -> str:
    """Return the library's English text for a result (``sl_result_text``)."""
    try:
        return _TEXTS[Result(result)]
    except ValueError:
        return "unknown result"
