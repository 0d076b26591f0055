// PO files in a build without libgettextpo.
#include "exchange/po_format.h"

namespace strtable {

namespace {

// The one reason WritePo, ReadPo and ReadPoFile give here: each adds it to *pProblems and returns
// false, leaving its sink, strings and notes untouched.
const char kMissing[] = "this strtable was built without PO files (libgettextpo)";

}  // namespace

bool WritePo(const Views&, const Views*, const std::string&, const TextSink&, Problems* pProblems) {
    pProblems->push_back({0, kMissing});
    return false;
}

bool ReadPo(const std::string&, Fuzzy, Strings*, Problems* pProblems, Problems*) {
    pProblems->push_back({0, kMissing});
    return false;
}

bool ReadPoFile(const std::string&, Fuzzy, Strings*, Problems* pProblems, Problems*) {
    pProblems->push_back({0, kMissing});
    return false;
}

// Nothing to keep, as no scratch file is ever made; main can call both setters in either build.
void UseScratchFiles(ScratchMaker, ScratchRemover) {}

void UseOutOfMemoryHandler(OutOfMemoryHandler) {}

bool PoBuilt() { return false; }

}  // namespace strtable
