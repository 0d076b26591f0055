// CStringLoader::GetAt against the walk from the first element (CStringList::GetAt), whatever
// order, the changes a loader's list may see (appends, replacements) and threads come between two
// reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <numeric>
#include <random>
#include <vector>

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

// Appends as a load does.
void Append(CProbeLoader& loader, uint32_t nFirst, uint32_t nCount) {
    Table table(nFirst, nCount);
    ASSERT_NE(0u, loader.ReadStringFromBuffer(&table.info));
}

// Appends as a subclass may, through the list's own Insert: the library is not told.
void AppendUntold(CProbeLoader& loader, uint32_t nCount, const char* pPrefix) {
    for (uint32_t i = 0; i < nCount; ++i) {
        const uint32_t position = i % 2 == 0 ? POSITION_END : loader.m_pStringList->m_nCount + 5;
        loader.m_pStringList->Insert(new CFixedString((W(pPrefix) + W(std::to_string(i).c_str())).c_str()), position);
    }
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

TEST(GetAt, AfterAppendsOfBothKinds) {
    CProbeLoader loader(nullptr);
    Append(loader, 0, 1000);
    ExpectReads(loader, Ascending(0, 1000));
    Append(loader, 1000, 500);  // a load appends to an indexed list
    ExpectReads(loader, Ascending(990, 1501));
    ExpectReads(loader, Descending(0, 1501));
    AppendUntold(loader, 3, "few");  // near the end: walked
    ExpectReads(loader, {1500, 1501, 1502, 1503, 700, 1504});
    AppendUntold(loader, 900, "many");  // far past the index's end: it grows
    ExpectReads(loader, Shuffled(2403, 2));
    Append(loader, 5000, 800);
    ExpectReads(loader, Shuffled(3203, 3));
    ExpectReads(loader, Descending(0, 3204));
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
    // The list freed, and the next one allocated where it was.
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

    // The other thread reads on, replaces the list, appends both ways, reads.
    TestThread([&] {
        ExpectReads(loader, Ascending(1000, 2001));
        loader.SetStringList(replacement.get());
        ExpectReads(loader, Ascending(0, 1200));
        AppendUntold(loader, 100, "u");
        Append(loader, 0, 300);
        ExpectReads(loader, Ascending(1490, 1901));
    }).join();

    // Back here, the index the other thread left.
    ExpectReads(loader, Ascending(990, 1901));
    ExpectReads(loader, Shuffled(1900, 5));

    // Two threads reading the same loader at once, each in its own order.
    TestThread reader([&] { ExpectReads(loader, Descending(0, 1901)); });
    ExpectReads(loader, Ascending(0, 1901));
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
    // Appends a subclass makes through the list's own operations, after it was indexed.
    AppendUntold(loader, 1, "one");
    ExpectReads(loader, Shuffled(1201, 13));
    AppendUntold(loader, 700, "c");
    ExpectReads(loader, Shuffled(1901, 14));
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

TEST(GetAt, AtRandomOnListsAllocatedWhereTheLastWas) {
    CProbeLoader loader(nullptr);
    Fill(*loader.m_pStringList, 1000, "old");
    ExpectReads(loader, Shuffled(1000, 18));
    // A list freed and the next one allocated where it was, through the loader.
    std::unique_ptr<CStringList> source(MakeList(600, "next"));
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
        ExpectReads(loader, Shuffled(1000, 41));  // the same index there
        AppendUntold(loader, 100, "u");
        ExpectReads(loader, Shuffled(1100, 42));
        Append(loader, 0, 300);
    }).join();
    ExpectReads(loader, Shuffled(1400, 43));

    TestThread([&] {
        loader.SetStringList(replacement.get());
        ExpectReads(loader, Shuffled(900, 44));
    }).join();
    ExpectReads(loader, Shuffled(900, 45));

    // Two threads reading the same loader at random at once, from its first read on.
    loader.SetStringList(replacement.get());
    TestThread reader([&] { ExpectReads(loader, Shuffled(900, 46)); });
    ExpectReads(loader, Shuffled(900, 47));
    reader.join();
}

// Readers of one loader at once, from the first read of a fresh list each round, so that the
// index is built and grown while the others read; then appends a subclass makes, read at once.
TEST(GetAt, ManyThreadsReadOneLoaderAtOnce) {
    std::unique_ptr<CStringList> source(MakeList(5000, "p"));
    for (uint32_t round = 0; round < 12; ++round) {
        CProbeLoader loader(nullptr);
        loader.SetStringList(source.get());
        for (int part = 0; part < 2; ++part) {
            std::vector<const SLWCHAR*> expected;
            for (const CFixedString* pElement : *loader.m_pStringList->m_pChain) {
                expected.push_back(pElement == nullptr ? nullptr : pElement->m_pString);
            }
            std::atomic<int> ready{0};
            std::vector<TestThread> readers;
            for (uint32_t k = 0; k < 8; ++k) {
                readers.emplace_back([&, k] {
                    ready.fetch_add(1);
                    while (ready.load() < 8) YieldThread();
                    std::mt19937 random(100 * round + 10 * part + k);
                    for (uint32_t n = 0; n < 4000; ++n) {
                        const uint32_t index = random() % (static_cast<uint32_t>(expected.size()) + 2);
                        ASSERT_EQ(index < expected.size() ? expected[index] : nullptr, loader.GetAt(index)) << index;
                    }
                });
            }
            for (TestThread& reader : readers) reader.join();
            AppendUntold(loader, 3000, "more");
        }
    }
}
