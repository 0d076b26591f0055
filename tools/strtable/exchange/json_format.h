// A table as a JSON array of its strings, the form list --json prints.
#ifndef STRTABLE_JSON_FORMAT_H
#define STRTABLE_JSON_FORMAT_H

#include <string>
#include <vector>

#include "exchange/exchange.h"

namespace strtable {

// One line, the strings in order; a lone surrogate is written as a \uD800-style escape.
std::string WriteJson(const std::vector<UnitsView>& strings);

// The strings of a JSON array; false with the problems when it is not one, or when an element
// is not text a table can hold. Escaped lone surrogates are read as the units they name.
bool ReadJson(const std::string& bytes, Strings* pStrings, Problems* pProblems);

}  // namespace strtable

#endif
