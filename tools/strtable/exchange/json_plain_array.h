// The quick reading of the usual JSON input: an array of strings that a table holds as they are.
#ifndef STRTABLE_JSON_PLAIN_ARRAY_H
#define STRTABLE_JSON_PLAIN_ARRAY_H

#include <cstddef>
#include <string_view>

#include "exchange/json_format.h"

namespace strtable {

enum class PlainArrayRead {
    kRead,     // every string taken
    kStopped,  // not such an array: the careful reading goes on after *pTaken strings
    kFull,     // take, or the reader, ran out of memory
};

// Each string handed to take as it is read. Stops at anything the careful reading has words
// for: a value that is no string, a string a table would not keep, JSON that is not valid, a
// zero byte. bytes holds no escaped surrogate and no U+FDD0 (the careful reading's marks).
PlainArrayRead ReadPlainArray(std::string_view bytes, const StringTaker& take, size_t* pTaken);

}  // namespace strtable

#endif
