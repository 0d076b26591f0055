"""Table: a file's strings kept open, read by index, slice and loop, replaced and saved."""

import threading

import pytest

import stringloader
from stringloader import Result, StringLoaderError

STRINGS = ["s%d" % i for i in range(200)]


@pytest.fixture
def saved(folder):
    stringloader.save("t.dat", STRINGS)
    return "t.dat"


def test_reads_by_index_slice_and_loop(saved):
    with stringloader.open(saved) as table:
        assert len(table) == 200 and table.filename == saved
        assert (table[0], table[199], table[-1], table[-200]) == ("s0", "s199", "s199", "s0")
        for index in (200, -201, 2 ** 40):
            with pytest.raises(IndexError):
                table[index]
        with pytest.raises(TypeError):
            table["0"]
        for piece in (slice(None), slice(2, 5), slice(None, None, -1), slice(-3, None), slice(5, 2),
                      slice(0, 200, 7), slice(10, 150), slice(-1000, 1000)):
            assert table[piece] == STRINGS[piece], piece
        assert list(table) == STRINGS and table.tolist() == STRINGS
        assert [s for s in table] == STRINGS


def test_replace_then_save_and_the_file_changes_only_on_save(saved, folder):
    before = (folder / saved).read_bytes()
    with stringloader.open(saved) as table:
        table.replace(["one", "two"])
        assert table[:] == ["one", "two"] and len(table) == 2
        assert (folder / saved).read_bytes() == before
        with pytest.raises(StringLoaderError) as info:
            table.replace(["fine", "not fine"])
        assert info.value.index == 1
        assert table[:] == ["one", "two"]
        table.save()
    assert stringloader.load(saved) == ["one", "two"]


def test_a_created_table_saves_once_it_has_strings(folder):
    with stringloader.create("new.txt") as table:
        assert len(table) == 0 and list(table) == [] and table[:] == []
        with pytest.raises(StringLoaderError) as info:
            table.save()
        assert (info.value.result, info.value.reason) == (Result.INVALID_STRING, "no strings")
        assert not (folder / "new.txt").exists()
        table.replace(["x"])
        table.save()
    assert stringloader.load("new.txt") == ["x"]


def test_a_closed_table_refuses_everything_and_closes_twice(saved):
    table = stringloader.open(saved)
    table.close()
    table.close()
    assert table.closed and "closed" in repr(table)
    for use in (len, list, lambda t: t[0], lambda t: t[0:2], lambda t: t.replace(["a"]), lambda t: t.save(),
                lambda t: t.__enter__()):
        with pytest.raises(ValueError):
            use(table)
    with stringloader.open(saved) as table:
        pass
    assert table.closed



def test_eight_threads_read_one_open_table_at_once(folder):
    strings = ["t%d" % i for i in range(20000)]
    stringloader.save("threads.txt", strings)
    failures = []
    start = threading.Barrier(8)
    with stringloader.open("threads.txt") as table:
        def read(offset):
            start.wait()
            try:
                for round_ in range(3):
                    for i in range(offset, len(strings), 97):
                        if table[i] != strings[i]:
                            failures.append((offset, i))
                    if table[offset::50] != strings[offset::50] or len(table) != len(strings):
                        failures.append((offset, "slice"))
            except Exception as error:  # noqa: BLE001 (reported below)
                failures.append(error)
        threads = [threading.Thread(target=read, args=(n,)) for n in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert failures == []
