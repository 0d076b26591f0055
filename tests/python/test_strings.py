"""What load and save take and give: strings of any plane, both forms, and what is refused."""

import pathlib
import warnings

import pytest

import stringloader
from stringloader import Result, StringLoaderError, StringLoaderWarning

STRINGS = ["alpha", "Grüß", "таблица", "\U0001F600", "a\U00010348b", "\ufeffmark", "lone\udc00"]


@pytest.mark.parametrize("name, first_bytes", [("t.txt", b"\xff\xfe"), ("T.TXT", b"\xff\xfe"),
                                               ("t.dat", bytes([0xFF ^ 0xA7, 0xFE ^ 0xA7]))])
def test_saved_strings_load_back_in_the_form_the_name_chooses(folder, name, first_bytes):
    stringloader.save(name, STRINGS)
    assert (folder / name).read_bytes()[:2] == first_bytes
    assert stringloader.load(name) == STRINGS
    assert stringloader.load(pathlib.Path(name)) == STRINGS
    assert stringloader.load(name.encode()) == STRINGS


def test_any_iterable_of_str_is_saved_and_a_str_is_refused(folder):
    for strings in (("a", "b"), iter(["a", "b"]), {"a": 1, "b": 2}, (s for s in "ab"), ["a", "b"]):
        stringloader.save("t.txt", strings)
        assert stringloader.load("t.txt") == ["a", "b"]
    for strings in ("Hello", [b"bytes"], ["a", 1], None, 5):
        with pytest.raises(TypeError):
            stringloader.save("refused.txt", strings)
        with stringloader.create("refused.txt") as table, pytest.raises(TypeError):
            table.replace(strings)
    assert not (folder / "refused.txt").exists()


@pytest.mark.parametrize("strings, index, reason", [
    ([], None, "no strings"),
    ([""], 0, "is empty"),
    (["a", ""], 1, "is empty"),
    (["a b"], 0, "holds a space"),
    (["ok", "ok", "a\tb"], 2, "holds a tab"),
    (["a\r"], 0, "holds a carriage return"),
    (["\nb"], 0, "holds a line feed"),
    (["a", "a\0b"], 1, "holds a zero"),
    (["a\0", ""], 0, "holds a zero"),
])
def test_a_list_that_would_not_read_back_says_which_string_and_why(folder, strings, index, reason):
    with pytest.raises(StringLoaderError) as info:
        stringloader.save("t.txt", strings)
    error = info.value
    assert (error.result, error.index, error.reason) == (Result.INVALID_STRING, index, reason)
    assert error.filename == "t.txt" and reason in str(error)
    assert not (folder / "t.txt").exists()


def test_a_text_that_stops_at_a_zero_unit_before_its_end_warns_where(folder):
    (folder / "stop.txt").write_bytes(b"\xff\xfea\0\0\0b\0")
    (folder / "whole.txt").write_bytes(b"\xff\xfea\0\0\0")
    with pytest.warns(StringLoaderWarning) as caught:
        assert stringloader.load("stop.txt") == ["a"]
    warning = caught[0].message
    assert (warning.filename, warning.offset) == ("stop.txt", 4)
    assert "stop.txt" in str(warning) and "byte 4" in str(warning)
    assert caught[0].filename == __file__  # points at the caller's line
    with pytest.warns(StringLoaderWarning):
        stringloader.open("stop.txt").close()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert stringloader.load("whole.txt") == ["a"]
