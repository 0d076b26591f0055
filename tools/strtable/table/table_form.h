// The form a name chooses, in the tool's words; the facts themselves (the key byte, the mark,
// the "txt" rule) are the library's, from table_format.h.
#ifndef STRTABLE_TABLE_FORM_H
#define STRTABLE_TABLE_FORM_H

#include <cstdint>
#include <string>

#include "table_format.h"

namespace strtable {

namespace format = stringloader::format;
using format::kEncodedKey;
using format::kMarkHigh;
using format::kMarkLow;
using format::kMaxFileBytes;

enum class Form { Plain, Encoded };

// Plain exactly when the extension (after the last full stop) is "txt" in any case of A to Z.
Form FormOfName(const std::string& name);

const char* FormName(Form form);

}  // namespace strtable

#endif
