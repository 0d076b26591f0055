// The layout of the public types is part of the interface: hosts compile their own copies.
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

struct LoaderLayout : CProbeLoader {
    static constexpr size_t kStringList = offsetof(CProbeLoader, m_pStringList);
    static constexpr size_t kFileName = offsetof(CProbeLoader, m_pFileName);
};

static_assert(offsetof(CFixedString, m_nLength) == 0, "m_nLength first");
static_assert(offsetof(CFixedString, m_pString) == sizeof(void*), "m_pString after the length");
static_assert(sizeof(CFixedString) == 2 * sizeof(void*), "two fields");

static_assert(offsetof(CStringList, m_pChain) == 0, "m_pChain first");
static_assert(offsetof(CStringList, m_pCursor) == sizeof(void*), "m_pCursor second");
static_assert(offsetof(CStringList, m_nCount) == 2 * sizeof(void*), "m_nCount third");
static_assert(sizeof(CStringList) == 3 * sizeof(void*), "three fields");

static_assert(offsetof(SMemoryBufferInfo, nParam) == 0, "nParam first");
static_assert(offsetof(SMemoryBufferInfo, nSize) == 4, "nSize second");
static_assert(offsetof(SMemoryBufferInfo, pBuffer) == 8, "pBuffer third");
static_assert(sizeof(SMemoryBufferInfo) == 8 + sizeof(void*), "three fields");

static_assert(LoaderLayout::kStringList == sizeof(void*), "the list after the vtable pointer");
static_assert(LoaderLayout::kFileName == 2 * sizeof(void*), "the name after the list");
static_assert(sizeof(CStringLoader) == 3 * sizeof(void*), "vtable pointer and two fields");

static_assert(POSITION_END == 0xFFFFFFFFu, "append position");
static_assert(sizeof(SLWCHAR) == 2, "16-bit units");

// The virtual table index a member function pointer names (Itanium C++ ABI, used by g++ and
// clang on Linux and by MinGW: the pointer holds 1 + the slot's byte offset).
template <class Member>
size_t SlotOf(Member member) {
    struct Representation {
        uintptr_t ptr;
        ptrdiff_t adjust;
    } r;
    static_assert(sizeof(member) == sizeof(r), "Itanium member function pointer");
    std::memcpy(&r, &member, sizeof(r));
    return (r.ptr - 1) / sizeof(void*);
}

}  // namespace

TEST(Layout, VirtualSlotsInOrder) {
    // Index 0 and 1 are the destructor's two entries; then the operations in interface order.
    EXPECT_EQ(2u, SlotOf(&CProbeLoader::Load));
    EXPECT_EQ(3u, SlotOf(&CProbeLoader::Save));
    EXPECT_EQ(4u, SlotOf(&CProbeLoader::ReadBufferFromFile));
    EXPECT_EQ(5u, SlotOf(&CProbeLoader::WriteBufferToFile));
    EXPECT_EQ(6u, SlotOf(&CProbeLoader::ReadBufferFromFileInWin95));
    EXPECT_EQ(7u, SlotOf(&CProbeLoader::WriteBufferToFileInWin95));
    EXPECT_EQ(8u, SlotOf(&CProbeLoader::ReadBufferFromFileInWinNT));
    EXPECT_EQ(9u, SlotOf(&CProbeLoader::WriteBufferToFileInWinNT));
    EXPECT_EQ(10u, SlotOf(&CProbeLoader::ReadStringFromBuffer));
    EXPECT_EQ(11u, SlotOf(&CProbeLoader::WriteStringToBuffer));
}
