// What the tool knows of the file format without asking the library: which names keep the
// plain form, and the encoded form's key byte (a test checks it against a file the library wrote).
#ifndef STRTABLE_TABLE_FORM_H
#define STRTABLE_TABLE_FORM_H

#include <cstdint>
#include <string>

namespace strtable {

// The byte every byte of an encoded table is XORed with.
constexpr uint8_t kEncodedKey = 0xA7;

// The plain form's first two bytes: the mark U+FEFF, little-endian.
constexpr uint8_t kMarkLow = 0xFF;
constexpr uint8_t kMarkHigh = 0xFE;

enum class Form { Plain, Encoded };

// Plain exactly when the extension (after the last full stop) is "txt" in any case of A to Z.
Form FormOfName(const std::string& name);

const char* FormName(Form form);

}  // namespace strtable

#endif
