// The index a loader's list keeps of itself once read past its first steps, counted in blocks:
// one block a list, whatever the order of the reads, given back when the list goes, whichever
// thread read it; without memory for it, reads still find every string.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "loader/loader_list.h"
#include "table_support.h"
#include "temp_directory.h"
#include "test_thread.h"

using allocation::EFailure;
using stringloader::CLoaderList;

namespace {

std::vector<WString> Numbered(uint32_t nCount, const char* pPrefix) {
    std::vector<WString> strings;
    for (uint32_t i = 0; i < nCount; ++i) strings.push_back(W((pPrefix + std::to_string(i)).c_str()));
    return strings;
}

// A loader of the strings, from the factory; destroyed with DestroyStringLoader.
CStringLoader* LoaderOf(const std::vector<WString>& strings) {
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(W("memory.txt").c_str());
    std::unique_ptr<CStringList> pList(MakeList(strings));
    pLoader->SetStringList(pList.get());
    return pLoader;
}

// Reads far apart (the index is built on the first), each the walk's answer.
void ReadAtRandom(const CStringLoader& loader, uint32_t nSeed) {
    std::mt19937 random(nSeed);
    const CStringList* pList = loader.GetStringList();
    for (int k = 0; k < 300; ++k) {
        const uint32_t index = random() % (loader.GetStringCount() + 1);
        const CFixedString* pElement = pList->GetAt(index);
        ASSERT_EQ(pElement == nullptr ? nullptr : pElement->m_pString, loader.GetAt(index)) << index;
    }
}

void ReadInOrder(const CStringLoader& loader) {
    for (uint32_t i = 0; i < loader.GetStringCount(); ++i) ASSERT_NE(nullptr, loader.GetAt(i));
}

const std::vector<WString> kThousand = Numbered(1000, "s");

}  // namespace

TEST(StringIndexMemory, OneBlockGivenBackWhenTheLoaderIsDestroyed) {
    const int64_t before = allocation::Live();
    CStringLoader* pLoader = LoaderOf(kThousand);
    const int64_t loaded = allocation::Live();
    for (uint32_t i = 0; i < 20; ++i) ASSERT_NE(nullptr, pLoader->GetAt(i));
    EXPECT_EQ(loaded, allocation::Live()) << "the first steps are walked";
    ReadInOrder(*pLoader);
    EXPECT_EQ(loaded + 1, allocation::Live());
    ReadAtRandom(*pLoader, 1);
    EXPECT_EQ(loaded + 1, allocation::Live());
    ReadAtRandom(*pLoader, 2);
    ReadInOrder(*pLoader);
    EXPECT_EQ(loaded + 1, allocation::Live());
    CStringLoader::DestroyStringLoader(&pLoader);
    EXPECT_EQ(before, allocation::Live());
}

TEST(StringIndexMemory, GivenBackWhenTheListIsReplaced) {
    CStringLoader* pLoader = LoaderOf(kThousand);
    std::unique_ptr<CStringList> pOther(MakeList(Numbered(700, "o")));
    ReadAtRandom(*pLoader, 3);
    pLoader->SetStringList(pOther.get());
    const int64_t held = allocation::Live();  // the copy of the other list, no index
    ReadAtRandom(*pLoader, 4);
    EXPECT_EQ(held + 1, allocation::Live());
    pLoader->SetStringList(pOther.get());
    EXPECT_EQ(held, allocation::Live());
    ReadAtRandom(*pLoader, 5);
    pLoader->SetStringList(pLoader->GetStringList());  // its own list
    EXPECT_EQ(held, allocation::Live());
    CStringLoader::DestroyStringLoader(&pLoader);
}

TEST(StringIndexMemory, AppendsExtendTheOneBlock) {
    CTempDirectory dir;
    dir.Put("more.txt", TableBytes(Numbered(800, "m"), false));
    const int64_t before = allocation::Live();
    {
        CLoaderHandle loader(dir.Name("more.txt"));
        ASSERT_NE(0u, loader->Load(1));
        ReadAtRandom(*loader.Get(), 5);
        ASSERT_NE(0u, loader->Load(1));  // appends to an indexed list
        const int64_t loaded = allocation::Live();
        ReadAtRandom(*loader.Get(), 6);  // past the old end: the index extended, not added to
        EXPECT_EQ(loaded, allocation::Live());
        EXPECT_EQ(1600u, loader->GetStringCount());
    }
    EXPECT_EQ(before, allocation::Live());
}

// A host reading several tables at random in turn keeps an index of each: built once, one block
// a list, every block given back when the loaders go.
TEST(StringIndexMemory, AnIndexForEveryListReadAtRandom) {
    for (size_t nLists : {size_t(5), size_t(16), size_t(64)}) {
        std::vector<CStringLoader*> loaders(nLists);
        const int64_t before = allocation::Live();
        for (CStringLoader*& pLoader : loaders) pLoader = LoaderOf(kThousand);
        const int64_t loaded = allocation::Live();
        const uint32_t nBuilds = CLoaderList::IndexBuilds();
        for (int round = 0; round < 3; ++round) {
            for (CStringLoader* pLoader : loaders) ReadAtRandom(*pLoader, 10 + round);
        }
        EXPECT_EQ(nLists, CLoaderList::IndexBuilds() - nBuilds) << nLists << " lists";
        EXPECT_EQ(loaded + static_cast<int64_t>(nLists), allocation::Live()) << nLists << " lists";
        for (CStringLoader*& pLoader : loaders) CStringLoader::DestroyStringLoader(&pLoader);
        EXPECT_EQ(before, allocation::Live()) << nLists << " lists";
    }
}

// Lists going among many held: the others keep their indexes and still read true.
TEST(StringIndexMemory, OthersKeepTheirIndexesWhenListsGo) {
    std::vector<CStringLoader*> loaders(48);
    const int64_t before = allocation::Live();
    for (CStringLoader*& pLoader : loaders) pLoader = LoaderOf(kThousand);
    for (CStringLoader* pLoader : loaders) ReadAtRandom(*pLoader, 50);
    for (size_t i = 0; i < loaders.size(); i += 3) CStringLoader::DestroyStringLoader(&loaders[i]);
    const uint32_t nBuilds = CLoaderList::IndexBuilds();
    for (CStringLoader* pLoader : loaders) {
        if (pLoader != nullptr) ReadAtRandom(*pLoader, 51);
    }
    EXPECT_EQ(nBuilds, CLoaderList::IndexBuilds());
    for (CStringLoader*& pLoader : loaders) {
        if (pLoader != nullptr) CStringLoader::DestroyStringLoader(&pLoader);
    }
    EXPECT_EQ(before, allocation::Live());
}

// No bound: far more lists than a host reads at random side by side each keep their index.
TEST(StringIndexMemory, EveryListKeepsItsIndexWithoutBound) {
    std::vector<CStringLoader*> loaders(200);
    const int64_t before = allocation::Live();
    for (CStringLoader*& pLoader : loaders) pLoader = LoaderOf(kThousand);
    const int64_t loaded = allocation::Live();
    const uint32_t nBuilds = CLoaderList::IndexBuilds();
    for (CStringLoader* pLoader : loaders) ReadAtRandom(*pLoader, 40);
    for (CStringLoader* pLoader : loaders) ReadAtRandom(*pLoader, 41);
    EXPECT_EQ(nBuilds + loaders.size(), CLoaderList::IndexBuilds());
    EXPECT_EQ(loaded + static_cast<int64_t>(loaders.size()), allocation::Live());
    for (CStringLoader*& pLoader : loaders) CStringLoader::DestroyStringLoader(&pLoader);
    EXPECT_EQ(before, allocation::Live());
}

// The index is the list's: another thread's read builds it, it outlives that thread, and it goes
// with the list whichever thread destroys the loader, at once.
TEST(StringIndexMemory, GivenBackAtOnceWhoeverReadIt) {
    const int64_t before = allocation::Live();
    CStringLoader* pLoader = LoaderOf(kThousand);
    const int64_t loaded = allocation::Live();
    TestThread([&] { ReadAtRandom(*pLoader, 21); }).join();
    EXPECT_EQ(loaded + 1, allocation::Live()) << "the index outlives the thread that built it";
    std::atomic<int> step{0};
    TestThread reader([&] {
        ReadAtRandom(*pLoader, 20);
        step.store(1);
        while (step.load() != 2) YieldThread();
    });
    while (step.load() != 1) YieldThread();
    const int64_t running = allocation::Live();  // the thread's own blocks too, while it runs
    const uint32_t nBuilds = CLoaderList::IndexBuilds();
    CStringLoader::DestroyStringLoader(&pLoader);
    EXPECT_EQ(nBuilds, CLoaderList::IndexBuilds()) << "one index, whichever thread reads";
    EXPECT_EQ(running - (loaded + 1 - before), allocation::Live()) << "given back while its reader still runs";
    step.store(2);
    reader.join();
}

TEST(StringIndexMemory, WithoutMemoryReadsStillFindEveryString) {
    CStringLoader* pLoader = LoaderOf(kThousand);
    for (EFailure failure : {EFailure::kOnce, EFailure::kFromThenOn}) {
        const int64_t loaded = allocation::Live();
        allocation::Arm(1, failure);
        bool bEscaped = false;
        try {
            ReadAtRandom(*pLoader, 30);
        } catch (...) {
            bEscaped = true;
        }
        allocation::Disarm();
        EXPECT_FALSE(bEscaped);
        EXPECT_LE(1u, allocation::Counts().m_nFailed);
        // Refused once, the next far read builds it; refused throughout, nothing is held.
        EXPECT_EQ(loaded + (failure == EFailure::kOnce ? 1 : 0), allocation::Live());
        pLoader->SetStringList(pLoader->GetStringList());  // drops the index
    }
    CStringLoader::DestroyStringLoader(&pLoader);
}
