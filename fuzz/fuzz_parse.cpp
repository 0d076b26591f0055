// The parse of a buffer laid out as a read leaves it: the bytes, then zero padding.
#include <cstring>

#include "fuzz_support.h"
#include "platform/memory_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 0xFFFFFFF0u) return 0;
    SMemoryBufferInfo info = {0, static_cast<uint32_t>(nSize), stringloader::AllocateFileBuffer(static_cast<uint32_t>(nSize))};
    FUZZ_REQUIRE(info.pBuffer != nullptr);
    if (nSize != 0) std::memcpy(info.pBuffer, pData, nSize);

    CProbeLoader loader(W("parse.txt").c_str());
    CFixedString* pFirst = new CFixedString(W("first").c_str());
    FUZZ_REQUIRE(loader.m_pStringList->Insert(pFirst, POSITION_END));
    const uint32_t result = loader.ReadStringFromBuffer(&info);
    delete[] info.pBuffer;

    std::vector<WString> expected;
    const bool bTaken = ReferenceRead(std::string(reinterpret_cast<const char*>(pData), nSize), &expected);
    FUZZ_REQUIRE(bTaken == (result != 0));
    // The result is the whole units after the mark plus the strings added.
    if (bTaken) FUZZ_REQUIRE(result == (nSize - 2) / 2 + expected.size());
    expected.insert(expected.begin(), W("first"));
    if (!bTaken) expected.resize(1);
    FUZZ_REQUIRE(loader.GetAt(0) == pFirst->m_pString);
    FUZZ_REQUIRE(Strings(loader) == expected);
    for (uint32_t i = 0; i < loader.GetStringCount(); ++i) {
        const CFixedString* pElement = loader.m_pStringList->GetAt(i);
        FUZZ_REQUIRE(pElement != nullptr && pElement->m_nLength == expected[i].size());
    }
    return 0;
}
