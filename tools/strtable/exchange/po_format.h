// A table as a gettext PO file: one entry a string, msgctxt its index (and the #: location
// TABLE:INDEX, which tools that drop msgctxt keep), msgid the string in the source language,
// msgstr its translation (empty while it equals the source).
#ifndef STRTABLE_PO_FORMAT_H
#define STRTABLE_PO_FORMAT_H

#include <string>

#include "exchange/exchange.h"

namespace strtable {

// Whether this strtable was built with PO (a Windows build is not: Debian has no mingw-w64 build
// of its library).
bool PoBuilt();

// The msgid of each entry is the reference's string at its index, or the table's own where there
// is no reference or it holds no string there; entries run to the longer of the two. tableName
// goes into the header. False, writing nothing, when a string holds what UTF-8 cannot. The text
// goes to sink a piece of entries at a time, so that it is never held whole.
bool WritePo(const Views& strings, const Views* pReference, const std::string& tableName, const TextSink& sink,
             Problems* pProblems);
inline bool WritePo(const Views& strings, const Views* pReference, const std::string& tableName, std::string* pOut,
                    Problems* pProblems) {
    return GatherText([&](const TextSink& sink) { return WritePo(strings, pReference, tableName, sink, pProblems); },
                      pOut);
}
inline bool WritePo(const Strings& strings, const Strings* pReference, const std::string& tableName, std::string* pOut,
                    Problems* pProblems) {
    const Views reference = pReference != nullptr ? ViewsOf(*pReference) : Views();
    return WritePo(ViewsOf(strings), pReference != nullptr ? &reference : nullptr, tableName, pOut, pProblems);
}

// Each entry gives its msgstr, or its msgid where the msgstr is empty, at the index of its msgctxt
// or, without one, at the line of each of its #: locations. Refused, with the line: syntax
// errors, plural entries, entries with neither, missing or
// repeated indices, text a table cannot hold, a charset other than UTF-8 and, with refuseFuzzy,
// fuzzy entries; without it each fuzzy entry is kept and named in *pNotes.
bool ReadPo(const std::string& bytes, bool refuseFuzzy, Strings* pStrings, Problems* pProblems, Problems* pNotes);
// The same, of the regular file at path (native), which the library reads itself: the file is
// never held in memory.
bool ReadPoFile(const std::string& path, bool refuseFuzzy, Strings* pStrings, Problems* pProblems, Problems* pNotes);

// libgettextpo reads and writes only named files: a scratch file stands for the bytes. These make
// one (false when they cannot) and remove it; by default in the temporary directory, while a
// host's own may also remove it when a signal ends the process.
typedef bool (*ScratchMaker)(std::string* pPath);
typedef void (*ScratchRemover)(const std::string& path);
void UseScratchFiles(ScratchMaker make, ScratchRemover remove);

}  // namespace strtable

#endif
