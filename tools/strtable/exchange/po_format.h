// A table as a gettext PO file: one entry a string, known as gettext knows entries, by its
// msgid, the string in the source language, and a msgctxt only where sources are equal ("copy
// 2" for the second of them, and so on, which other strings moving leave as it is). The #:
// location TABLE:INDEX says where it lies in the table; msgmerge takes the locations of the new
// template, so a translation goes to its string's new index. msgstr is the translation (empty
// while it equals the source). An entry whose msgid holds placeholders is marked c-format.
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

// What becomes of a fuzzy entry (a translation to check): its msgstr is taken, its msgid is
// taken (as msgfmt leaves such entries out), or the file is refused.
enum class Fuzzy { Keep, Source, Refuse };

// Each entry gives its msgstr, or its msgid where the msgstr is empty, at the line of each of
// its #: locations or, in files of earlier strtables, at the index its msgctxt holds. Refused,
// with the line: syntax errors, plural entries, entries with neither, missing or repeated
// indices, text a table cannot hold, a msgstr whose placeholders take other arguments than
// its msgid's, a charset other than UTF-8 or a header naming two, and with Fuzzy::Refuse fuzzy
// entries; otherwise each fuzzy entry is named in *pNotes.
bool ReadPo(const std::string& bytes, Fuzzy fuzzy, Strings* pStrings, Problems* pProblems, Problems* pNotes);
// The same, of the regular file at path (native), which the library reads itself: the file is
// never held in memory.
bool ReadPoFile(const std::string& path, Fuzzy fuzzy, Strings* pStrings, Problems* pProblems, Problems* pNotes);

// libgettextpo reads and writes only named files: a scratch file stands for the bytes. These make
// one (false when they cannot) and remove it; by default in the temporary directory, while a
// host's own may also remove it when a signal ends the process.
// What libgettextpo does when its memory runs out, in place of its own message and exit: the
// handler reports as the tool does and ends the process (its C frames cannot be unwound).
typedef void (*OutOfMemoryHandler)();
void UseOutOfMemoryHandler(OutOfMemoryHandler handler);

typedef bool (*ScratchMaker)(std::string* pPath);
typedef void (*ScratchRemover)(const std::string& path);
void UseScratchFiles(ScratchMaker make, ScratchRemover remove);

}  // namespace strtable

#endif
