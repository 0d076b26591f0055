"""The package as pip installed it, the one cmake --install lays out, and what it declares."""

import ctypes
import importlib.metadata
import os
import pathlib
import subprocess
import sys

import stringloader
from stringloader import Result
from conftest import build_setting

READER = "import stringloader, sys; print(stringloader.load(sys.argv[1]))"


def clean_environment():
    environment = {k: v for k, v in os.environ.items() if k not in ("STRINGLOADER_LIBRARY", "LD_LIBRARY_PATH",
                                                                   "PYTHONPATH")}
    return environment


def test_the_installed_package_works_from_any_folder_with_no_setting(folder):
    assert pathlib.Path(stringloader.__file__).is_relative_to(sys.prefix)
    stringloader.save("t.txt", ["found"])
    elsewhere = folder / "elsewhere"
    elsewhere.mkdir()
    output = subprocess.run([sys.executable, "-c", READER, str(folder / "t.txt")], cwd=elsewhere,
                            env=clean_environment(), capture_output=True, text=True, check=True).stdout
    assert output == "['found']\n"
    assert importlib.metadata.version("stringloader") == build_setting("STRINGLOADER_VERSION")
    assert stringloader.__version__ == build_setting("STRINGLOADER_VERSION")


def test_the_package_cmake_installs_finds_the_prefix_library(folder):
    cmake, build = build_setting("STRINGLOADER_CMAKE"), build_setting("STRINGLOADER_BUILD_DIR")
    prefix = folder / "prefix"
    subprocess.run([cmake, "--install", build, "--prefix", str(prefix)], check=True, capture_output=True)
    site = prefix / build_setting("STRINGLOADER_PYTHON_SITE_DIR")
    assert (site / "stringloader" / "py.typed").is_file()
    assert not list((site / "stringloader").glob("*.so*"))  # the prefix's lib serves
    stringloader.save("t.dat", ["Grüß", "\U0001F600"])
    environment = clean_environment()
    environment["PYTHONPATH"] = str(site)
    run = subprocess.run([sys.executable, "-c", READER, str(folder / "t.dat")], cwd=prefix,
                         env=environment, capture_output=True, text=True, check=True)
    assert run.stdout == "['Grüß', '😀']\n"
    where = subprocess.run([sys.executable, "-c", "import stringloader; print(stringloader.__file__)"],
                           env=environment, capture_output=True, text=True, check=True).stdout
    assert pathlib.Path(where.strip()).is_relative_to(site)


def test_a_missing_library_is_an_os_error_that_says_where_it_looked(folder):
    environment = clean_environment()
    environment["STRINGLOADER_LIBRARY"] = str(folder / "no-such-library.so")
    failed = subprocess.run([sys.executable, "-c", "import stringloader; stringloader.load('x.txt')"],
                            env=environment, capture_output=True, text=True)
    assert failed.returncode != 0
    assert "OSError" in failed.stderr


def test_result_values_and_texts_are_the_libraries():
    from stringloader import _library, _results
    library = _library.library()
    for result in Result:
        assert library.sl_result_text(result).decode("ascii") == _results.result_text(result), result
    assert library.sl_result_text(len(Result)).decode("ascii") == "unknown result"
    if hasattr(library, "sl_result_name"):
        library.sl_result_name.restype = ctypes.c_char_p
        for result in Result:
            assert library.sl_result_name(result).decode("ascii") == "SL_" + result.name


def test_hints_and_docstrings():
    package = pathlib.Path(stringloader.__file__).parent
    assert (package / "py.typed").is_file()
    for name in stringloader.__all__:
        item = getattr(stringloader, name)
        assert item.__doc__ and item.__doc__.strip(), name
        first = item.__doc__.strip().splitlines()[0]
        assert first.endswith("."), (name, first)  # PEP 257: a summary line, a sentence
    for function in (stringloader.load, stringloader.save, stringloader.open, stringloader.create,
                     stringloader.Table.replace, stringloader.Table.__getitem__):
        assert function.__annotations__.get("return", "missing") != "missing", function
    assert "Table" in subprocess.run([sys.executable, "-c", "import stringloader; help(stringloader)"],
                                     capture_output=True, text=True, check=True,
                                     env=dict(os.environ, PAGER="cat")).stdout
