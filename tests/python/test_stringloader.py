"""The Python binding against the built C interface (STRINGLOADER_LIBRARY names it)."""

import os
import subprocess
import sys
import tempfile
import unittest

import stringloader

STRINGS = ["alpha", "Grüß", "таблица", "\U0001F600", "a\U00010348b", "\ufeffmark"]


class Binding(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    def path(self, name):
        return os.path.join(self.directory.name, name)

    def test_saved_strings_load_back_in_the_form_the_name_chooses(self):
        for name, first_bytes in (("t.txt", b"\xff\xfe"), ("t.dat", bytes([0xFF ^ 0xA7, 0xFE ^ 0xA7]))):
            with self.subTest(name=name):
                stringloader.save(self.path(name), STRINGS)
                with open(self.path(name), "rb") as f:
                    self.assertEqual(f.read(2), first_bytes)
                self.assertEqual(stringloader.load(self.path(name)), STRINGS)

    def test_names_outside_ascii_and_path_objects(self):
        import pathlib
        path = pathlib.Path(self.directory.name) / "меню \U0001F600.txt"
        stringloader.save(path, ["x"])
        self.assertEqual(stringloader.load(str(path)), ["x"])

    def test_failures_name_their_cause(self):
        with open(self.path("nomark.txt"), "wb") as f:
            f.write(b"a\0b\0")
        os.mkdir(self.path("folder"))
        for call, result in (
            (lambda: stringloader.load(self.path("missing.txt")), "SL_NOT_FOUND"),
            (lambda: stringloader.load(self.path("nomark.txt")), "SL_NOT_A_TABLE"),
            (lambda: stringloader.load(self.path("folder")), "SL_ACCESS_DENIED"),
            (lambda: stringloader.load(""), "SL_INVALID_NAME"),
            (lambda: stringloader.save(self.path("no/such/t.txt"), ["x"]), "SL_NOT_FOUND"),
            (lambda: stringloader.save(self.path("t.txt"), []), "SL_INVALID_STRING"),
            (lambda: stringloader.save(self.path("t.txt"), ["two words"]), "SL_INVALID_STRING"),
            (lambda: stringloader.save(self.path("t.txt"), ["ok", ""]), "SL_INVALID_STRING"),
            (lambda: stringloader.save(self.path("t.txt"), ["a\0b"]), "SL_INVALID_STRING"),
            (lambda: stringloader.save(self.path("t.txt\0.dat"), ["x"]), "SL_INVALID_NAME"),
        ):
            with self.subTest(result=result):
                with self.assertRaises(stringloader.StringLoaderError) as raised:
                    call()
                self.assertEqual(raised.exception.result, result)
                self.assertTrue(str(raised.exception))
        self.assertFalse(os.path.exists(self.path("t.txt")))
        with self.assertRaises(TypeError):
            stringloader.save(self.path("t.txt"), [b"bytes"])

    def test_library_found_by_the_system_loader(self):
        library = os.environ["STRINGLOADER_LIBRARY"]
        environment = dict(os.environ)
        del environment["STRINGLOADER_LIBRARY"]
        environment["LD_LIBRARY_PATH"] = os.path.dirname(library)
        stringloader.save(self.path("t.txt"), ["found"])
        output = subprocess.run(
            [sys.executable, "-c", "import stringloader, sys; print(stringloader.load(sys.argv[1]))",
             self.path("t.txt")], env=environment, capture_output=True, text=True, check=True).stdout
        self.assertEqual(output, "['found']\n")
        environment["STRINGLOADER_LIBRARY"] = self.path("no-such-library.so")
        failed = subprocess.run([sys.executable, "-c", "import stringloader; stringloader.load('x')"],
                                env=environment, capture_output=True, text=True)
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn("OSError", failed.stderr)


if __name__ == "__main__":
    unittest.main()
