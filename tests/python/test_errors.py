"""Errors as Python expects them: OSError subclasses that survive pickling and always print."""

import concurrent.futures
import copy
import errno
import os
import pickle
import subprocess
import sys

import pytest

import stringloader
from stringloader import Result, StringLoaderError
from stringloader._results import result_text


def raised(call, *arguments):
    with pytest.raises(StringLoaderError) as info:
        call(*arguments)
    return info.value


def test_failures_are_os_errors_with_the_platforms_error(folder):
    (folder / "nomark.txt").write_bytes(b"a\0b\0")
    (folder / "folder").mkdir()
    cases = [
        (stringloader.load, ("missing.txt",), Result.NOT_FOUND, errno.ENOENT, FileNotFoundError),
        (stringloader.load, ("no/such/t.txt",), Result.NOT_FOUND, errno.ENOENT, FileNotFoundError),
        (stringloader.save, ("no/such/t.txt", ["x"]), Result.NOT_FOUND, errno.ENOENT, FileNotFoundError),
        (stringloader.load, ("folder",), Result.ACCESS_DENIED, errno.EISDIR, IsADirectoryError),
        (stringloader.load, (".",), Result.ACCESS_DENIED, errno.EISDIR, IsADirectoryError),
        (stringloader.load, ("nomark.txt",), Result.NOT_A_TABLE, None, StringLoaderError),
        (stringloader.load, ("",), Result.INVALID_NAME, None, StringLoaderError),
        (stringloader.load, ("t\0.txt",), Result.INVALID_NAME, None, StringLoaderError),
    ]
    if os.geteuid() != 0:
        (folder / "locked.txt").write_bytes(b"\xff\xfea\0")
        os.chmod(folder / "locked.txt", 0)
        cases.append((stringloader.load, ("locked.txt",), Result.ACCESS_DENIED, errno.EACCES, PermissionError))
    for call, arguments, result, code, kind in cases:
        try:
            call(*arguments)
        except OSError as error:  # what a caller of any file function writes
            assert isinstance(error, StringLoaderError) and isinstance(error, kind), (arguments, type(error))
            assert error.result is result and isinstance(error.result, Result), arguments
            assert error.errno == code, arguments
            assert error.filename == arguments[0]
            assert error.strerror == (os.strerror(code) if code else result_text(result)), arguments
            assert str(error) == "%s: %s" % (arguments[0], error.strerror)
        else:
            pytest.fail("no error for %r" % (arguments,))
    assert not (folder / "no").exists()


def test_building_an_error_loads_no_library():
    code = ("import sys, stringloader, stringloader._library as l\n"
            "e = stringloader.StringLoaderError(stringloader.Result.NOT_A_TABLE, 'x.txt')\n"
            "print(str(e), l._library is None, 'ctypes' in repr(l._library))")
    output = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert output == "x.txt: not a string table True False\n"


def same_error(a, b):
    return (type(a), a.result, a.errno, a.strerror, a.filename, a.index, a.reason, str(a)) == \
        (type(b), b.result, b.errno, b.strerror, b.filename, b.index, b.reason, str(b))


def test_errors_pickle_copy_and_cross_processes_intact(folder):
    missing = raised(stringloader.load, "missing.txt")
    bad_string = raised(stringloader.save, "t.txt", ["ok", "a b"])
    for error in (missing, bad_string, StringLoaderError(Result.IO_ERROR)):
        for twin in (pickle.loads(pickle.dumps(error)), copy.copy(error), copy.deepcopy(error)):
            assert same_error(twin, error), (twin, error)
    with concurrent.futures.ProcessPoolExecutor(max_workers=1) as pool:
        with pytest.raises(FileNotFoundError) as info:
            pool.submit(stringloader.load, str(folder / "missing.txt")).result()
    assert isinstance(info.value, StringLoaderError) and info.value.result is Result.NOT_FOUND
    assert info.value.errno == errno.ENOENT and info.value.filename == str(folder / "missing.txt")


def test_an_error_whose_name_holds_a_lone_surrogate_prints(folder):
    error = raised(stringloader.load, "bad\ud800.txt")
    assert error.filename == "bad\ud800.txt"
    assert "bad\\ud800.txt" in str(error)
    str(error).encode("utf-8")  # no lone surrogate left to refuse
    run = subprocess.run([sys.executable, "-c", "import stringloader\ntry:\n stringloader.load('x\\ud800.txt')\n"
                          "except stringloader.StringLoaderError as e:\n print(e)"],
                         env=dict(os.environ, PYTHONIOENCODING="utf-8"), capture_output=True, text=True, cwd=folder)
    assert run.returncode == 0, run.stderr
    assert "x\\ud800.txt" in run.stdout
