// CStringLoader::GetAt against the walk from the first element (CStringList::GetAt), whatever
// order, list changes and threads come between two reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <numeric>
#include <random>

#include "test_support.h"
#include "test_thread.h"

namespace {

const SLWCHAR* Walk(const CStringLoader& loader, uint32_t index) {
    const CStringList* pList = loader.GetStringList();
    const CFixedString* pElement = pList == nullptr ? nullptr : pList->GetAt(index);
    return pElement == nullptr ? nullptr : pElement->m_pString;
}

// Every read in the order given, past the end included, must be the walk's own pointer.
void ExpectReads(const CStringLoader& loader, const std::vector<uint32_t>& order) {
    for (uint32_t index : order) {
        ASSERT_EQ(Walk(loader, index), loader.GetAt(index)) << "index " << index;
    }
}

std::vector<uint32_t> Ascending(uint32_t nFrom, uint32_t nTo) {
    std::vector<uint32_t> order(nTo - nFrom);
    std::iota(order.begin(), order.end(), nFrom);
    return order;
}

std::vector<uint32_t> Descending(uint32_t nFrom, uint32_t nTo) {
    std::vector<uint32_t> order = Ascending(nFrom, nTo);
    std::reverse(order.begin(), order.end());
    return order;
}

// Indices below nCount, some past it, and the extremes, shuffled.
std::vector<uint32_t> Shuffled(uint32_t nCount, uint32_t nSeed) {
    std::vector<uint32_t> order = Ascending(0, nCount + 3);
    order.push_back(0xFFFFFFFFu);
    order.push_back(0x80000000u);
    std::mt19937 random(nSeed);
    std::shuffle(order.begin(), order.end(), random);
    for (uint32_t k = 0; k < nCount; ++k) order.push_back(random() % (nCount + 1));
    return order;
}

// A numbered text each, with a null element and one that holds nothing among them.
void Fill(CStringList& list, uint32_t nCount, const char* pPrefix) {
    for (uint32_t i = 0; i < nCount; ++i) {
        CFixedString* pElement = nullptr;
        if (i % 97 == 5) {
            pElement = new CFixedString();
        } else if (i % 89 != 7) {
            pElement = new CFixedString((W(pPrefix) + W(std::to_string(i).c_str())).c_str());
        }
        list.Insert(pElement, POSITION_END);
    }
}

CStringList* MakeList(uint32_t nCount, const char* pPrefix) {
    CStringList* pList = new CStringList();
    Fill(*pList, nCount, pPrefix);
    return pList;
}

// The plain form of the strings given, in a buffer made as a file read makes it.
struct Table {
    explicit Table(uint32_t nFirst, uint32_t nCount) {
        bytes = {0xFF, 0xFE};
        for (uint32_t i = nFirst; i < nFirst + nCount; ++i) {
            for (SLWCHAR unit : W(("t" + std::to_string(i) + "\r\n").c_str())) {
                bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
                bytes.push_back(static_cast<uint8_t>(unit >> 8));
            }
        }
        bytes.resize(bytes.size() + 8, 0);
        info.nSize = static_cast<uint32_t>(bytes.size() - 8);
        info.pBuffer = bytes.data();
    }
    std::vector<uint8_t> bytes;
    SMemoryBufferInfo info = {0, 0, nullptr};
};

void Append(CProbeLoader& loader, uint32_t nFirst, uint32_t nCount) {
    Table table(nFirst, nCount);
    ASSERT_NE(0u, loader.ReadStringFromBuffer(&table.info));
}

}  // namespace

TEST(GetAt, InAnyOrder) {
    CProbeLoader loader(nullptr);
    Fill(*loader.m_pStringList, 3000, "s");
    ExpectReads(loader, Ascending(0, 3003));
    ExpectReads(loader, Descending(0, 3003));
    ExpectReads(loader, Shuffled(3000, 1));
    // Forth and back around one place, and jumps from one end to the other.
    ExpectReads(loader, {1500, 1501, 1499, 1502, 0, 2999, 1, 2998, 3000, 2999, 0xFFFFFFFFu, 1500});
}

TEST(GetAt, EmptyAndMissingLists) {
    CProbeLoader loader(nullptr);
    ExpectReads(loader, {0, 1, 0xFFFFFFFFu});
    delete loader.m_pStringList;
    loader.m_pStringList = nullptr;
    EXPECT_EQ(nullptr, loader.GetAt(0));
}

TEST(GetAt, AfterAppendsInsertsAndEmptying) {
    CProbeLoader loader(nullptr);
    Append(loader, 0, 1000);
    ExpectReads(loader, Ascending(0, 1000));
    Append(loader, 1000, 500);  // a load appends: positions already reached stay where they were
    ExpectReads(loader, Ascending(990, 1501));
    ExpectReads(loader, Descending(0, 1501));
    ExpectReads(loader, {700});
    loader.m_pStringList->Insert(new CFixedString(W("front").c_str()), 0);
    ExpectReads(loader, {700, 701, 699, 0, 1, 1500, 1501, 1502});
    loader.m_pStringList->Insert(new CFixedString(W("middle").c_str()), 700);
    ExpectReads(loader, Ascending(695, 705));
    loader.m_pStringList->RemoveAll(true);
    ExpectReads(loader, {0, 699, 700});
    Append(loader, 5000, 800);
    ExpectReads(loader, Shuffled(800, 2));
}

TEST(GetAt, AfterSetStringListAndAnotherLoaderGoes) {
    CProbeLoader loader(nullptr);
    std::unique_ptr<CStringList> first(MakeList(2000, "a"));
    std::unique_ptr<CStringList> second(MakeList(1200, "b"));
    loader.SetStringList(first.get());
    ExpectReads(loader, Ascending(0, 1500));
    loader.SetStringList(second.get());
    ExpectReads(loader, Ascending(1100, 1300));
    ExpectReads(loader, Shuffled(1200, 3));
    loader.SetStringList(loader.GetStringList());  // its own list: copied, then replaced
    ExpectReads(loader, Descending(0, 1201));

    // Another loader read in turn with this one, then destroyed.
    CStringLoader* pOther = new CProbeLoader(nullptr);
    pOther->SetStringList(first.get());
    for (uint32_t i = 0; i < 1200; ++i) {
        ASSERT_EQ(Walk(loader, i), loader.GetAt(i));
        ASSERT_EQ(Walk(*pOther, i), pOther->GetAt(i));
    }
    CStringLoader::DestroyStringLoader(&pOther);
    ExpectReads(loader, Ascending(1000, 1201));
}

TEST(GetAt, ManyLoadersInTurn) {
    // More loaders read side by side than a thread remembers positions for.
    std::vector<std::unique_ptr<CProbeLoader>> loaders;
    for (uint32_t k = 0; k < 7; ++k) {
        loaders.emplace_back(new CProbeLoader(nullptr));
        Fill(*loaders.back()->m_pStringList, 300 + 50 * k, "m");
    }
    for (uint32_t i = 0; i < 700; ++i) {
        for (const auto& pLoader : loaders) ASSERT_EQ(Walk(*pLoader, i), pLoader->GetAt(i));
    }
}

TEST(GetAt, ListFreedAndAnotherMadeAtTheSameAddress) {
    CProbeLoader loader(nullptr);
    CStringList* const pList = loader.m_pStringList;
    Fill(*pList, 1000, "old");
    ExpectReads(loader, Ascending(0, 800));
    // Destroyed and rebuilt in place: same list address, new chain and strings.
    pList->~CStringList();
    new (pList) CStringList();
    Fill(*pList, 900, "new");
    ASSERT_EQ(pList, loader.GetStringList());
    ExpectReads(loader, Ascending(790, 901));
    ExpectReads(loader, Shuffled(900, 4));

    // The same through the allocator: the list freed, and the next one where it was.
    std::unique_ptr<CStringList> source(MakeList(600, "next"));
    for (int attempt = 0; attempt < 16 && loader.GetStringList() != pList; ++attempt) {
        loader.SetStringList(source.get());
    }
    ExpectReads(loader, Ascending(0, 601));
}

TEST(GetAt, LoaderHandedBetweenThreads) {
    CProbeLoader loader(nullptr);
    Fill(*loader.m_pStringList, 2000, "t");
    std::unique_ptr<CStringList> replacement(MakeList(1500, "r"));
    ExpectReads(loader, Ascending(0, 1000));

    // The other thread reads on, replaces the list, rebuilds it in place, appends, reads.
    TestThread([&] {
        ExpectReads(loader, Ascending(1000, 2001));
        loader.SetStringList(replacement.get());
        ExpectReads(loader, Ascending(0, 1200));
        CStringList* const pList = loader.m_pStringList;
        pList->~CStringList();
        new (pList) CStringList();
        Fill(*pList, 1100, "u");
        ExpectReads(loader, Ascending(0, 500));
        Append(loader, 0, 300);
        ExpectReads(loader, Ascending(1090, 1401));
    }).join();

    // Back here, where positions of the first list are remembered.
    ExpectReads(loader, Ascending(990, 1401));
    ExpectReads(loader, Shuffled(1400, 5));

    // Two threads reading the same loader at once, each in its own order.
    TestThread reader([&] { ExpectReads(loader, Descending(0, 1401)); });
    ExpectReads(loader, Ascending(0, 1401));
    reader.join();
}
