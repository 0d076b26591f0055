// The index a thread keeps of a list it reads at random, counted in blocks: one block a list, none
// for reads in order, given back when the list goes (at the latest at the thread's next call
// into the library) or the thread ends; without memory for it, reads still find every string.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "loader/string_lookup.h"
#include "table_support.h"
#include "temp_directory.h"
#include "test_thread.h"

using allocation::EFailure;
namespace string_lookup = stringloader::string_lookup;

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

// A thread's first read registers its cleanup with the C++ runtime, which with mingw-w64's win32
// thread model allocates a record that lives as long as the thread: the main thread reads once
// before any test counts, so that every count sees the index alone, in any order of tests.
class CFirstReadOfTheMainThread : public ::testing::Environment {
public:
    void SetUp() override {
        CStringLoader* pLoader = LoaderOf(Numbered(3, "w"));
        ReadAtRandom(*pLoader, 0);
        CStringLoader::DestroyStringLoader(&pLoader);
    }
};
::testing::Environment* const g_pFirstRead = ::testing::AddGlobalTestEnvironment(new CFirstReadOfTheMainThread);

}  // namespace

TEST(StringIndexMemory, OneBlockGivenBackWhenTheLoaderIsDestroyed) {
    const int64_t before = allocation::Live();
    CStringLoader* pLoader = LoaderOf(kThousand);
    const int64_t loaded = allocation::Live();
    ReadInOrder(*pLoader);
    EXPECT_EQ(loaded, allocation::Live()) << "reads in order build nothing";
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
        const uint32_t nBuilds = string_lookup::IndexBuilds();
        for (int round = 0; round < 3; ++round) {
            for (CStringLoader* pLoader : loaders) ReadAtRandom(*pLoader, 10 + round);
        }
        EXPECT_EQ(nLists, string_lookup::IndexBuilds() - nBuilds) << nLists << " lists";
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
    const uint32_t nBuilds = string_lookup::IndexBuilds();
    for (CStringLoader* pLoader : loaders) {
        if (pLoader != nullptr) ReadAtRandom(*pLoader, 51);
    }
    EXPECT_EQ(nBuilds, string_lookup::IndexBuilds());
    for (CStringLoader*& pLoader : loaders) {
        if (pLoader != nullptr) CStringLoader::DestroyStringLoader(&pLoader);
    }
    EXPECT_EQ(before, allocation::Live());
}

// Past the bound, the index of the list read least recently goes, and only that one.
TEST(StringIndexMemory, PastTheBoundTheLeastRecentGoes) {
    std::vector<CStringLoader*> loaders(string_lookup::kMostIndexes + 1);
    const int64_t before = allocation::Live();
    for (CStringLoader*& pLoader : loaders) pLoader = LoaderOf(kThousand);
    const int64_t loaded = allocation::Live();
    for (size_t i = 0; i < string_lookup::kMostIndexes; ++i) ReadAtRandom(*loaders[i], 40);
    ReadAtRandom(*loaders[0], 41);  // the first built, now the most recent
    const uint32_t nBuilds = string_lookup::IndexBuilds();
    ReadAtRandom(*loaders.back(), 42);  // one too many: the second list's index goes
    const int64_t nHeld = static_cast<int64_t>(string_lookup::kMostIndexes);
    EXPECT_EQ(loaded + nHeld, allocation::Live());
    EXPECT_EQ(nBuilds + 1, string_lookup::IndexBuilds());
    for (size_t i = 0; i < loaders.size(); ++i) {
        if (i != 1) ReadAtRandom(*loaders[i], 43);
    }
    EXPECT_EQ(nBuilds + 1, string_lookup::IndexBuilds()) << "every other list keeps its index";
    ReadAtRandom(*loaders[1], 44);
    EXPECT_EQ(nBuilds + 2, string_lookup::IndexBuilds());
    EXPECT_EQ(loaded + nHeld, allocation::Live());
    for (CStringLoader*& pLoader : loaders) CStringLoader::DestroyStringLoader(&pLoader);
    EXPECT_EQ(before, allocation::Live());
}

TEST(StringIndexMemory, GivenBackAtTheReadingThreadsNextCall) {
    const int64_t before = allocation::Live();
    CStringLoader* pLoader = LoaderOf(kThousand);
    const int64_t nLoaderBlocks = allocation::Live() - before;
    std::atomic<int> step{0};
    TestThread reader([&] {
        ReadAtRandom(*pLoader, 20);
        step.store(1);
        while (step.load() != 2) YieldThread();
        CStringLoader::GetDefaultDirectory();  // any call
        step.store(3);
        while (step.load() != 4) YieldThread();
    });
    while (step.load() != 1) YieldThread();
    const int64_t read = allocation::Live();
    CStringLoader::DestroyStringLoader(&pLoader);
    const int64_t destroyed = allocation::Live();
    step.store(2);
    while (step.load() != 3) YieldThread();
    const int64_t called = allocation::Live();
    step.store(4);
    reader.join();
    EXPECT_EQ(read - nLoaderBlocks, destroyed) << "the reader's index stays until it calls again";
    EXPECT_EQ(destroyed - 1, called);
}

TEST(StringIndexMemory, GivenBackWhenTheThreadEnds) {
    CStringLoader* pLoader = LoaderOf(kThousand);
    const int64_t loaded = allocation::Live();
    TestThread([&] { ReadAtRandom(*pLoader, 21); }).join();
    EXPECT_EQ(loaded, allocation::Live());
    CStringLoader::DestroyStringLoader(&pLoader);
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
