// Many threads at once: each with loaders of its own, saving and loading files of its own and
// reading its lists at random, the default directory set before they start; and many threads
// reading one loaded table at once, through the class and the C interface, from its first read
// on. Nothing else in this program touches the platform table first, so the threads race for its
// first use. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_calls.h"
#include "stringloader_c.h"
#include "table_support.h"
#include "temp_directory.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 6;

// Failures seen by one thread; 0 when every save and load gave back what it should.
int Work(int thread, const std::atomic<bool>& start) {
    while (!start.load(std::memory_order_acquire)) std::this_thread::yield();
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* pExtension : {".txt", ".dat"}) {
            const WString name = W(("thread" + std::to_string(thread) + pExtension).c_str());
            const std::vector<WString> strings = {W(("t" + std::to_string(thread)).c_str()),
                                                  W(("r" + std::to_string(round)).c_str()), W("shared")};
            CLoaderHandle saver(name);
            saver.SetStrings(strings);
            if (saver->Save(1) != 1) ++failures;
            CLoaderHandle loader(name);
            if (loader->Load(1) == 0 || Strings(*loader.Get()) != strings) ++failures;
        }
    }
    return failures;
}

// Reads at random (so that the thread indexes each list) against the strings the list must hold,
// through loads that append, replacements and the loader's end; failures seen.
int ReadAtRandom(int thread, const std::atomic<bool>& start) {
    while (!start.load(std::memory_order_acquire)) std::this_thread::yield();
    int failures = 0;
    std::mt19937 random(static_cast<uint32_t>(thread));
    auto check = [&](const CStringLoader& loader, const std::vector<WString>& expected) {
        if (loader.GetStringCount() != expected.size()) ++failures;
        for (int k = 0; k < 400 && !expected.empty(); ++k) {
            const uint32_t index = random() % static_cast<uint32_t>(expected.size());
            const SLWCHAR* p = loader.GetAt(index);
            if (p == nullptr || expected[index] != p) ++failures;
        }
    };
    const WString name = W(("random" + std::to_string(thread) + ".txt").c_str());
    for (int round = 0; round < kRounds; ++round) {
        std::vector<WString> strings;
        for (int i = 0; i < 500 + 50 * round; ++i) {
            strings.push_back(W(("t" + std::to_string(thread) + "r" + std::to_string(round) + "s" + std::to_string(i)).c_str()));
        }
        CLoaderHandle saver(name);
        saver.SetStrings(strings);
        check(*saver.Get(), strings);
        if (saver->Save(1) != 1) ++failures;
        saver->SetStringList(saver->GetStringList());
        check(*saver.Get(), strings);

        CLoaderHandle loader(name);
        if (loader->Load(1) == 0) ++failures;
        check(*loader.Get(), strings);
        if (loader->Load(1) == 0) ++failures;  // appends
        std::vector<WString> twice = strings;
        twice.insert(twice.end(), strings.begin(), strings.end());
        check(*loader.Get(), twice);
    }
    return failures;
}

// The strings of the shared table: numbered, of several lengths.
std::vector<WString> SharedStrings(uint32_t nCount) {
    std::vector<WString> strings;
    for (uint32_t i = 0; i < nCount; ++i) strings.push_back(W(("s" + std::to_string(i * 7919u % 100003u)).c_str()));
    return strings;
}

// nReaders threads released together on the reads of read(random) -> failures; their failures.
template <class Read>
int ReadTogether(int nReaders, Read read) {
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int k = 0; k < nReaders; ++k) {
        readers.emplace_back([&, k] {
            std::mt19937 random(static_cast<uint32_t>(k));
            ready.fetch_add(1);
            while (ready.load() < nReaders) std::this_thread::yield();
            failures.fetch_add(read(random));
        });
    }
    for (std::thread& reader : readers) reader.join();
    return failures.load();
}

constexpr uint32_t kSharedStrings = 20000;
constexpr int kSharedRounds = 24;
constexpr int kReadsEach = 3000;

int NoEntropy(void*, size_t) {
    errno = ENOSYS;
    return -1;
}

// Runs work(thread, start) on kThreads threads released together; the failures each saw.
std::vector<int> AllAtOnce(int (*work)(int, const std::atomic<bool>&)) {
    std::atomic<bool> start{false};
    std::vector<int> failures(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, work, &start, &failures] { failures[i] = work(i, start); });
    }
    start.store(true, std::memory_order_release);
    for (std::thread& thread : threads) thread.join();
    return failures;
}

}  // namespace

TEST(Concurrency, ThreadsWithLoadersOfTheirOwnSaveAndLoadAtOnce) {
    DefaultDirectoryReset reset;
    CTempDirectory dir;
    CStringLoader::SetDefaultDirectory(dir.Name().c_str());
    EXPECT_EQ(std::vector<int>(kThreads, 0), AllAtOnce(Work));
    // Every file is there, and no temporary file was left.
    EXPECT_EQ(static_cast<size_t>(2 * kThreads), dir.Entries().size());
}

TEST(Concurrency, ThreadsReadLoadersOfTheirOwnAtRandom) {
    DefaultDirectoryReset reset;
    CTempDirectory dir;
    CStringLoader::SetDefaultDirectory(dir.Name().c_str());
    EXPECT_EQ(std::vector<int>(kThreads, 0), AllAtOnce(ReadAtRandom));
}

// One table, a fresh loader each round, read by 8 or 16 threads at random from its first read on:
// the index is built while the others read.
TEST(Concurrency, ThreadsReadOneLoaderAtOnce) {
    CTempDirectory dir;
    const std::vector<WString> strings = SharedStrings(kSharedStrings);
    dir.Put("shared.txt", TableBytes(strings, false));
    for (int round = 0; round < kSharedRounds; ++round) {
        CLoaderHandle loader(dir.Name("shared.txt"));
        ASSERT_NE(0u, loader->Load(1));
        const CStringLoader& reader = *loader.Get();
        EXPECT_EQ(0, ReadTogether(round % 2 == 0 ? 16 : 8, [&](std::mt19937& random) {
            int failures = 0;
            for (int k = 0; k < kReadsEach; ++k) {
                const uint32_t index = random() % (kSharedStrings + 2);
                const SLWCHAR* p = reader.GetAt(index);
                if (index < kSharedStrings ? p == nullptr || strings[index] != p : p != nullptr) ++failures;
                if (reader.GetStringCount() != kSharedStrings || reader.GetStringList()->m_nCount != kSharedStrings) ++failures;
            }
            return failures;
        })) << "round " << round;
    }
}

TEST(Concurrency, ThreadsReadOneCTableAtOnce) {
    CTempDirectory dir;
    const std::vector<WString> strings = SharedStrings(kSharedStrings);
    dir.Put("shared.dat", TableBytes(strings, true));
    const WString name = dir.Name("shared.dat");
    for (int round = 0; round < kSharedRounds; ++round) {
        sl_table* pTable = nullptr;
        ASSERT_EQ(SL_OK, sl_open(reinterpret_cast<const sl_unit*>(name.c_str()), &pTable));
        EXPECT_EQ(0, ReadTogether(round % 2 == 0 ? 16 : 8, [&](std::mt19937& random) {
            int failures = 0;
            for (int k = 0; k < kReadsEach; ++k) {
                const uint32_t index = random() % (kSharedStrings + 2);
                uint32_t length = 1;
                const sl_unit* p = sl_get(pTable, index, &length);
                if (index >= kSharedStrings) {
                    if (p != nullptr || length != 0) ++failures;
                } else if (p == nullptr || length != strings[index].size() ||
                           WString(reinterpret_cast<const SLWCHAR*>(p)) != strings[index]) {
                    ++failures;
                }
                if (sl_count(pTable) != kSharedStrings) ++failures;
            }
            return failures;
        })) << "round " << round;
        sl_close(pTable);
    }
}

// Without an entropy source every save names its temporary from the clock and a counter the
// threads share (ThreadSanitizer sees a race on it at once).
TEST(Concurrency, ThreadsSaveAtOnceWithoutAnEntropySource) {
    DefaultDirectoryReset reset;
    CTempDirectory dir;
    CStringLoader::SetDefaultDirectory(dir.Name().c_str());
    ASSERT_TRUE(platform::posix::Replace("getentropy", &NoEntropy));
    EXPECT_EQ(std::vector<int>(kThreads, 0), AllAtOnce(Work));
    EXPECT_TRUE(platform::posix::Restore("getentropy"));
    EXPECT_EQ(static_cast<size_t>(2 * kThreads), dir.Entries().size());
}

// One thread sets the default directory to one of two, of different lengths, over and over,
// while the others load the same name: each load reads the table of one of them, never a name
// composed from half of one and half of the other, nor from a directory already freed.
TEST(Concurrency, LoadsWhileTheDefaultDirectoryIsSet) {
    DefaultDirectoryReset reset;
    CTempDirectory dir;
    const std::vector<WString> aStrings[2] = {{W("from-a")}, {W("from-the-other-one")}};
    const WString aDirectories[2] = {dir.Name("a"), dir.Name("a much longer directory name")};
    for (int k = 0; k < 2; ++k) {
        CStringLoader::SetDefaultDirectory(aDirectories[k].c_str());
        CLoaderHandle saver(W("t.txt"));
        saver.SetStrings(aStrings[k]);
        fs::create_directories(dir / (k == 0 ? "a" : "a much longer directory name"));
        ASSERT_EQ(1u, saver->Save(1));
    }
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        for (unsigned i = 0; !stop.load(std::memory_order_relaxed); ++i)
            CStringLoader::SetDefaultDirectory(aDirectories[i % 2].c_str());
    });
    std::vector<int> failures(4, 0);
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t) {
        loaders.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                CLoaderHandle loader(W("t.txt"));
                const std::vector<WString> read = loader->Load(1) != 0 ? Strings(*loader.Get()) : std::vector<WString>();
                if (read != aStrings[0] && read != aStrings[1]) ++failures[t];
            }
        });
    }
    for (std::thread& loader : loaders) loader.join();
    stop.store(true);
    setter.join();
    EXPECT_EQ(std::vector<int>(4, 0), failures);
}

// The same through the C interface, whose opens check a name against the directory first.
TEST(Concurrency, COpensWhileTheDefaultDirectoryIsSet) {
    DefaultDirectoryReset reset;
    CTempDirectory dir;
    const WString aDirectories[2] = {dir.Name("a"), dir.Name("a much longer directory name")};
    const WString aTexts[2] = {W("from-a"), W("from-the-other-one")};
    for (int k = 0; k < 2; ++k) {
        fs::create_directories(dir / (k == 0 ? "a" : "a much longer directory name"));
        dir.Put((k == 0 ? "a/t.txt" : "a much longer directory name/t.txt"), TableBytes({aTexts[k]}, false));
    }
    const auto Set = [](const WString& directory) {
        return sl_set_default_directory(reinterpret_cast<const sl_unit*>(directory.c_str()));
    };
    ASSERT_EQ(SL_OK, Set(aDirectories[0]));
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        for (unsigned i = 0; !stop.load(std::memory_order_relaxed); ++i) Set(aDirectories[i % 2]);
    });
    std::vector<int> failures(4, 0);
    std::vector<std::thread> openers;
    const WString name = W("t.txt");
    for (int t = 0; t < 4; ++t) {
        openers.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) {
                sl_table* pTable = nullptr;
                if (sl_open(reinterpret_cast<const sl_unit*>(name.c_str()), &pTable) != SL_OK) {
                    ++failures[t];
                    continue;
                }
                const sl_unit* p = sl_get(pTable, 0, nullptr);
                const WString text = p == nullptr ? WString() : WString(reinterpret_cast<const SLWCHAR*>(p));
                if (text != aTexts[0] && text != aTexts[1]) ++failures[t];
                sl_close(pTable);
            }
        });
    }
    for (std::thread& opener : openers) opener.join();
    stop.store(true);
    setter.join();
    Set(WString());
    EXPECT_EQ(std::vector<int>(4, 0), failures);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
