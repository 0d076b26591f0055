// A table as a JSON array of its strings, the form list --json prints.
#ifndef STRTABLE_JSON_FORMAT_H
#define STRTABLE_JSON_FORMAT_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange.h"

namespace strtable {

// One line, the strings in order; a lone surrogate is written as a \uD800-style escape.
std::string WriteJson(const std::vector<UnitsView>& strings);
// The same, handed to sink in pieces; false when sink refused one.
bool WriteJson(const std::vector<UnitsView>& strings, const TextSink& sink);

// The strings of a JSON array; false with the problems when it is not one, or when an element
// is not text a table can hold. Escaped lone surrogates are read as the units they name.
bool ReadJson(const std::string& bytes, Strings* pStrings, Problems* pProblems);
// The same, each string handed to take as it is read (an element that is no string as an empty
// one); take returns false when it cannot take it, which ends the reading.
typedef std::function<bool(UnitsView)> StringTaker;
bool ReadJson(std::string_view bytes, const StringTaker& take, Problems* pProblems);
// The same through the reader that words every problem alone, without the quick reading of a
// plain array: what the fuzz target holds ReadJson to.
bool ReadJsonCarefully(std::string_view bytes, const StringTaker& take, Problems* pProblems);

}  // namespace strtable

#endif
