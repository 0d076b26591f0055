// CStringLoader::GetAt against the walk from the first element (CStringList::GetAt), whatever
// order, list changes and threads come between two reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <numeric>
#include <random>

#include "loader/loader_list.h"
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
    stringloader::CLoaderList::Delete(loader.m_pStringList);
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

// Reads far apart, so that the thread indexes the list, then every kind of change and the reads
// again in every order.
TEST(GetAt, AtRandomThroughAppends) {
    CProbeLoader loader(nullptr);
    Append(loader, 0, 800);
    ExpectReads(loader, Shuffled(800, 6));
    // Appends keep the index; reads before the old end use it, reads past it extend it.
    Append(loader, 800, 1200);
    ExpectReads(loader, {10, 799, 400, 800, 801, 1400, 1999, 2000, 2001});
    ExpectReads(loader, Shuffled(2000, 7));
    for (uint32_t k = 0; k < 5; ++k) {
        Append(loader, 2000 + 7 * k, 7);  // small appends: the end stays near
        ExpectReads(loader, {0, 2000 + 7 * k + 6, 1000, 2000 + 7 * k, 2000 + 7 * k + 7});
    }
    ExpectReads(loader, Ascending(0, 2040));
    ExpectReads(loader, Descending(0, 2040));
    ExpectReads(loader, Shuffled(2035, 8));
}

TEST(GetAt, AtRandomAfterTheListIsReplaced) {
    CProbeLoader loader(nullptr);
    std::unique_ptr<CStringList> first(MakeList(1200, "a"));
    std::unique_ptr<CStringList> second(MakeList(1000, "b"));
    loader.SetStringList(first.get());
    ExpectReads(loader, Shuffled(1200, 9));
    loader.SetStringList(second.get());
    ExpectReads(loader, Shuffled(1000, 10));
    loader.SetStringList(loader.GetStringList());  // its own list
    ExpectReads(loader, Shuffled(1000, 11));
    loader.SetStringList(nullptr);  // a present, empty list
    ExpectReads(loader, {0, 1, 500, 999, 1000});
    loader.SetStringList(first.get());
    ExpectReads(loader, Shuffled(1200, 12));
    // Changes the list's own operations make, after it was indexed.
    loader.m_pStringList->Insert(new CFixedString(W("front").c_str()), 0);
    ExpectReads(loader, Shuffled(1201, 13));
    loader.m_pStringList->Insert(new CFixedString(W("middle").c_str()), 600);
    ExpectReads(loader, Shuffled(1202, 14));
    loader.m_pStringList->RemoveAll(true);
    ExpectReads(loader, {0, 600, 1201});
    Fill(*loader.m_pStringList, 700, "c");
    ExpectReads(loader, Shuffled(700, 15));
}

TEST(GetAt, AtRandomWhileOtherLoadersComeAndGo) {
    // More loaders read at random in turn than a thread keeps indexes for.
    std::vector<std::unique_ptr<CStringLoader>> loaders;
    for (uint32_t k = 0; k < 7; ++k) {
        loaders.emplace_back(new CProbeLoader(nullptr));
        std::unique_ptr<CStringList> list(MakeList(300 + 60 * k, ("l" + std::to_string(k)).c_str()));
        loaders.back()->SetStringList(list.get());
    }
    std::mt19937 random(16);
    for (uint32_t round = 0; round < 3000; ++round) {
        const CStringLoader& loader = *loaders[random() % loaders.size()];
        const uint32_t index = random() % (loader.GetStringCount() + 2);
        ASSERT_EQ(Walk(loader, index), loader.GetAt(index)) << "round " << round;
    }
    // Every other loader destroyed: the ones left read as before.
    for (size_t k = 0; k < loaders.size(); k += 2) {
        CStringLoader* p = loaders[k].release();
        CStringLoader::DestroyStringLoader(&p);
    }
    for (const auto& pLoader : loaders) {
        if (pLoader) ExpectReads(*pLoader, Shuffled(pLoader->GetStringCount(), 17));
    }
}

TEST(GetAt, AtRandomOnAListRebuiltAtTheSameAddress) {
    CProbeLoader loader(nullptr);
    CStringList* const pList = loader.m_pStringList;
    Fill(*pList, 1000, "old");
    ExpectReads(loader, Shuffled(1000, 18));
    for (uint32_t nCount : {1000u, 1500u, 300u}) {
        // Same list address, new chain and strings, as long, longer and shorter.
        pList->~CStringList();
        new (pList) CStringList();
        Fill(*pList, nCount, ("new" + std::to_string(nCount)).c_str());
        ExpectReads(loader, Shuffled(nCount, nCount));
    }
    // A list freed and the next one allocated where it was, through the loader.
    std::unique_ptr<CStringList> source(MakeList(600, "next"));
    ExpectReads(loader, Shuffled(300, 19));
    for (int attempt = 0; attempt < 16; ++attempt) {
        loader.SetStringList(source.get());
        ExpectReads(loader, Shuffled(600, 20 + attempt));
    }
}

TEST(GetAt, AtRandomOnALoaderHandedBetweenThreads) {
    CProbeLoader loader(nullptr);
    Fill(*loader.m_pStringList, 1000, "t");
    ExpectReads(loader, Shuffled(1000, 40));  // indexed here
    std::unique_ptr<CStringList> replacement(MakeList(900, "r"));

    TestThread([&] {
        ExpectReads(loader, Shuffled(1000, 41));  // indexed there too
        CStringList* const pList = loader.m_pStringList;
        pList->~CStringList();  // the same address, another list: both threads' indexes are stale
        new (pList) CStringList();
        Fill(*pList, 1100, "u");
        ExpectReads(loader, Shuffled(1100, 42));
        Append(loader, 0, 300);
    }).join();
    ExpectReads(loader, Shuffled(1400, 43));

    TestThread([&] {
        loader.SetStringList(replacement.get());
        ExpectReads(loader, Shuffled(900, 44));
    }).join();
    ExpectReads(loader, Shuffled(900, 45));

    // Two threads reading the same loader at random at once, each with its own index.
    TestThread reader([&] { ExpectReads(loader, Shuffled(900, 46)); });
    ExpectReads(loader, Shuffled(900, 47));
    reader.join();
}
