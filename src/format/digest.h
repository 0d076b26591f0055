// The 64-bit FNV-1a digest: short, stable across builds and platforms, and no secret. A save
// puts it in a long target's temporary name, so that targets sharing their first bytes keep
// their temporaries apart; strtable's textconv shows it for a file that is no table, so that
// git sees any byte change. Pure.
#ifndef STRINGLOADER_DIGEST_H
#define STRINGLOADER_DIGEST_H

#include <cstddef>
#include <cstdint>

namespace stringloader {
namespace format {

constexpr uint64_t kDigestStart = 0xCBF29CE484222325ull;

// Carries a digest on over more bytes.
constexpr uint64_t DigestBytes(const unsigned char* pBytes, size_t nBytes, uint64_t digest = kDigestStart) {
    for (size_t i = 0; i < nBytes; ++i) digest = (digest ^ pBytes[i]) * 0x100000001B3ull;
    return digest;
}

}  // namespace format
}  // namespace stringloader

#endif
