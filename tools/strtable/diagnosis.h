// What is wrong with a string table file, in words, found by reading its bytes the way the
// library reads them.
#ifndef STRTABLE_DIAGNOSIS_H
#define STRTABLE_DIAGNOSIS_H

#include <string>
#include <vector>

#include "file_bytes.h"
#include "table_form.h"

namespace strtable {

struct Diagnosis {
    Form form = Form::Encoded;          // as the name decides
    std::string problem;                // empty when the bytes make a sound table
    std::vector<std::string> warnings;  // invisible characters inside strings
};

// The bytes of a file named for the given form.
Diagnosis DiagnoseBytes(const Bytes& bytes, Form form);

// The file the library would open for this command-line name, read and diagnosed.
Diagnosis DiagnoseFile(const std::string& name);

}  // namespace strtable

#endif
