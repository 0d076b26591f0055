// What is wrong with a string table file, in words, found by reading its bytes the way the
// library reads them.
#ifndef STRTABLE_DIAGNOSIS_H
#define STRTABLE_DIAGNOSIS_H

#include <cstddef>
#include <string>
#include <vector>

#include "table/file_bytes.h"
#include "table/table_form.h"

namespace strtable {

// An invisible character inside a string: its string, its byte offset, and what it is.
struct InvisibleWarning {
    size_t index;
    size_t offset;
    std::string what;  // e.g. "a no-break space (U+00A0) at byte 6"
};

constexpr size_t kNoOffset = static_cast<size_t>(-1);

// A problem after the first of its kind, with its place in the file.
struct FurtherProblem {
    size_t offset;
    std::string problem;
};

// Lone surrogates shown one by one; more are counted.
constexpr size_t kShownLoneSurrogates = 10;

struct Diagnosis {
    Form form = Form::Encoded;              // as the name decides
    std::string problem;                    // empty when the bytes make a sound table
    size_t offset = kNoOffset;              // of the problem in the file, where it has one
    std::vector<InvisibleWarning> warnings;
    bool unreadable = false;                // the file could not be read at all (problem says why)
    bool otherForm = false;                 // a sound table of the form the name does not choose
    bool otherKey = false;                  // a table encoded with a key other than the library's
    // The lone surrogates after the one problem names, up to kShownLoneSurrogates in all, and
    // how many there are past those.
    std::vector<FurtherProblem> further;
    size_t unshown = 0;
    bool onlySurrogates = false;            // lone surrogates are all: every string loads
};

// The bytes of a file named for the given form.
Diagnosis DiagnoseBytes(Bytes bytes, Form form);

// The file the library would open for this command-line name, read and diagnosed.
Diagnosis DiagnoseFile(const std::string& name);
// A native path, read and diagnosed as a table of that form.
Diagnosis DiagnosePath(const std::string& path, Form form);

// The words for text the library stops reading: a zero unit at a byte offset with bytes after
// it, and a last byte that is half a unit.
std::string ZeroUnitProblem(size_t offset, size_t bytesAfter);
std::string OddCountProblem(size_t byteCount);

}  // namespace strtable

#endif
