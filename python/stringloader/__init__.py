"""String tables: ordered lists of strings in files, through StringLoader's C interface.

A table file holds UTF-16 strings; a name whose extension is "txt" keeps the plain form, every
other name the encoded one::

    import stringloader
    stringloader.save("menu.txt", ["Open", "Close", "\\U0001F600"])
    stringloader.load("menu.txt")                 # ['Open', 'Close', '😀']
    with stringloader.open("menu.txt") as table:
        table[0], table[-1], len(table)           # ('Open', '😀', 3)
        table.replace(["Open", "Save"])
        table.save()

Failures raise :class:`StringLoaderError`, an :class:`OSError` whose ``result`` is a
:class:`Result`. The library is the one beside this module, else the one of the prefix the
package was installed into, else the one the system's loader finds; ``STRINGLOADER_LIBRARY``
names another.
"""

from ._errors import StringLoaderError, StringLoaderWarning
from ._results import Result
from ._table import Table, create, load, open, save

__all__ = ["Result", "StringLoaderError", "StringLoaderWarning", "Table", "create", "load", "open", "save"]
__version__ = "1.3.0"
