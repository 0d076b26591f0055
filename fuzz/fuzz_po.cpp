// Whatever a PO file strtable's import takes, libgettextpo reads the same from the whole file at
// once: without an error, each entry's text at each index the import put it, and every string
// taken from an entry.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gettext-po.h>

#include "exchange/po_format.h"
#include "fuzz_require.h"
#include "text/indices.h"
#include "text/utf.h"

namespace {

int g_errors = 0;

void OnProblem(int severity, po_message_t, const char*, size_t, size_t, int, const char*) {
    if (severity != PO_SEVERITY_WARNING) ++g_errors;
}

void OnProblemPair(int severity, po_message_t, const char*, size_t, size_t, int, const char*, po_message_t,
                   const char*, size_t, size_t, int, const char*) {
    if (severity != PO_SEVERITY_WARNING) ++g_errors;
}

const struct po_xerror_handler kHandler = {OnProblem, OnProblemPair};

// The whole file as libgettextpo reads it; null where it cannot.
po_file_t ReadWhole(const std::string& bytes) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/fuzz-po-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd < 0) return nullptr;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    po_file_t file = po_file_read(path.c_str(), &kHandler);
    std::remove(path.c_str());
    return file;
}

// Where the import puts an entry: the index its msgctxt holds (as earlier strtables wrote), or
// the line of each #: location.
std::vector<size_t> IndicesOf(po_message_t message) {
    const char* context = po_message_msgctxt(message);
    uint32_t index = 0;
    std::string reason;
    if (context != nullptr && strtable::ParseIndex(context, &index, &reason)) return {index};
    std::vector<size_t> indices;
    for (po_filepos_t position; (position = po_message_filepos(message, static_cast<int>(indices.size()))) != nullptr;)
        indices.push_back(po_filepos_start_line(position));
    return indices;
}

}  // namespace

// libgettextpo 0.21 keeps a few strings of each read that po_file_free does not release.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgettextpo.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    strtable::Strings strings;
    strtable::Problems problems, notes;
    if (!strtable::ReadPo(bytes, strtable::Fuzzy::Keep, &strings, &problems, &notes)) return 0;
    g_errors = 0;
    po_file_t file = ReadWhole(bytes);
    FUZZ_REQUIRE(file != nullptr);
    FUZZ_REQUIRE(g_errors == 0);
    std::vector<bool> taken(strings.size(), false);
    po_message_iterator_t iterator = po_message_iterator(file, nullptr);
    for (po_message_t message; (message = po_next_message(iterator)) != nullptr;) {
        if (po_message_is_obsolete(message)) continue;
        const char* id = po_message_msgid(message);
        if (po_message_msgctxt(message) == nullptr && *id == '\0') continue;
        const char* translation = po_message_msgstr(message);
        const std::string text = *translation != '\0' ? translation : id;
        for (size_t index : IndicesOf(message)) {
            FUZZ_REQUIRE(index < strings.size());
            FUZZ_REQUIRE(strtable::UnitsToUtf8(strings[index]) == text);
            taken[index] = true;
        }
    }
    po_message_iterator_free(iterator);
    po_file_free(file);
    for (bool t : taken) FUZZ_REQUIRE(t);
    return 0;
}
