"""What the package's tests share: a folder of their own, and how the build named its parts."""

import os

import pytest


@pytest.fixture
def folder(tmp_path, monkeypatch):
    """A fresh folder, also the current one, so relative names land in it."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


def build_setting(name):
    """A setting CTest passed on (STRINGLOADER_...); the test is skipped only outside CTest."""
    value = os.environ.get(name)
    if value is None:
        if os.environ.get("CI"):
            pytest.fail("%s is not set" % name)
        pytest.skip("%s is not set (run through CTest)" % name)
    return value
