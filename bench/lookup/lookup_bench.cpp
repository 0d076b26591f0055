// GetAt through the shared library (the DLL on Windows) beside the ideal lookup, in one process,
// the two taking turns; each read also reads its string's first unit, as a host does. Prints each
// target as a row "| target | measured | bound | verdict |". Needs no benchmark library, so that
// the same program runs under Wine.
//
//   stringloader_bench_lookup DIR [ROUNDS]   the GetAt targets (tables in DIR, written if absent);
//                                            exits with 3 when one is not met
//   stringloader_bench_lookup load FILE      one Load in this process: prints "milliseconds strings"
//   stringloader_bench_lookup floor FILE     the layout floor of that load, the same way
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <time.h>
#endif

#include "StringLoader.h"
#include "bench_rows.h"
#include "ideal_lookup.h"
#include "table_generator.h"
#include "test_thread.h"

namespace {

// This thread's processor time where the system counts it; elapsed time on Windows, whose
// thread times tick too coarsely.
double NowNs() {
#ifdef _WIN32
    return bench::WallNs();
#else
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
#endif
}

bench::WString LibraryName(const std::string& path) {
    bench::WString name;
    // The step through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
    // unit 0x00E9, not 0xFFE9.
    for (char c : path) name.push_back(static_cast<SLWCHAR>(static_cast<unsigned char>(c)));
    return name;
}

std::string TablePath(const std::string& directory, uint32_t nStrings) {
    return directory + "/table-" + std::to_string(nStrings) + ".txt";
}

CStringLoader* LoadTable(const std::string& path) {
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(LibraryName(path).c_str());
    // A load that returns 0 has failed. The callers test for null, so this counts on
    // DestroyStringLoader clearing the pointer whose address it gets.
    if (pLoader != nullptr && pLoader->Load(1) == 0) CStringLoader::DestroyStringLoader(&pLoader);
    return pLoader;
}

// The seeded table of bench/table_generator.h, saved by the library, unless the file is there.
bool EnsureTable(const std::string& path, uint32_t nStrings) {
    // Only the file's presence is tested. Its contents are checked later, when RunTargets compares
    // the loaded string count with the expected one.
    if (std::FILE* pFile = std::fopen(path.c_str(), "rb")) {
        std::fclose(pFile);
        return true;
    }
    CStringList list;
    bench::FillList(list, bench::GenerateTable(nStrings));
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(LibraryName(path).c_str());
    if (pLoader == nullptr) return false;
    pLoader->SetStringList(&list);
    const bool bSaved = pLoader->Save(1) == 1;
    CStringLoader::DestroyStringLoader(&pLoader);
    return bSaved;
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper
// middle value: {4, 1, 3, 2} gives 3. An empty vector has no element to return, so there must be
// at least one sample.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One read to time: nTable selects the loader and the pointer array at the same position, nIndex
// the string within it. TimeThreads has a single table and uses nIndex alone.
struct SRead {
    uint32_t nTable;
    uint32_t nIndex;
};

using bench::SSideBySide;

// Returns nanoseconds per read for GetAt and for the ideal lookup over the same sequence.
// loaders[k] and arrays[k] must describe the same table, and reads must not be empty, since its
// size is a divisor. Callers do one far read per loader beforehand, or the probe would also time
// the building of the index.
SSideBySide TimeReads(const std::vector<CStringLoader*>& loaders, const std::vector<std::vector<const SLWCHAR*>>& arrays,
                      const std::vector<SRead>& reads, int nRounds) {
    std::vector<const SLWCHAR* const*> bases;
    for (const auto& array : arrays) bases.push_back(array.data());
    std::vector<double> getAt, ideal;
    // Volatile, so the compiler has to keep the reads whose results end up here.
    volatile uint32_t nSink = 0;
    // A few reads first: a way that takes microseconds a read is timed on those alone.
    std::vector<SRead> probe(reads.begin(), reads.begin() + std::min<size_t>(reads.size(), 1000));
    const double nProbeStart = NowNs();
    for (const SRead& read : probe) nSink = nSink + loaders[read.nTable]->GetAt(read.nIndex)[0];
    const double nProbe = (NowNs() - nProbeStart) / static_cast<double>(probe.size());
    // Above 5,000 ns a read, 2,000,000 reads would take over 10 seconds a round, so the probe's
    // 1,000 reads stand as the result, without medians.
    if (nProbe > 5000) {
        // An untimed pass comes first, so that the timed one finds the pointers and strings
        // recently touched.
        for (const SRead& read : probe) nSink = nSink + lookup::IdealAt(bases[read.nTable], read.nIndex)[0];
        const double nIdealStart = NowNs();
        for (const SRead& read : probe) nSink = nSink + lookup::IdealAt(bases[read.nTable], read.nIndex)[0];
        return SSideBySide{nProbe, (NowNs() - nIdealStart) / static_cast<double>(probe.size())};
    }
    for (int round = 0; round < 2 * nRounds; ++round) {
        // The order runs GetAt, ideal, ideal, GetAt and repeats, so a slow drift in machine speed
        // weighs on both ways alike. Each pair of rounds holds one of each, which gives both
        // exactly nRounds samples.
        const bool bGetAt = (round % 2 == 0) == (round / 2 % 2 == 0);
        uint32_t nUnits = 0;
        const double nStart = NowNs();
        if (bGetAt) {
            for (const SRead& read : reads) nUnits += loaders[read.nTable]->GetAt(read.nIndex)[0];
        } else {
            for (const SRead& read : reads) nUnits += lookup::IdealAt(bases[read.nTable], read.nIndex)[0];
        }
        const double nPerRead = (NowNs() - nStart) / static_cast<double>(reads.size());
        // The sum is kept in a local and stored once a round, after the clock has been read, so
        // the volatile access adds nothing to the time per read. Wrapping of the unsigned sum does
        // no harm, as its value is not used.
        nSink = nSink + nUnits;
        (bGetAt ? getAt : ideal).push_back(nPerRead);
    }
    return SSideBySide{Median(getAt), Median(ideal)};
}

using bench::Measured;
using bench::Row;

// Collects the pointers GetAt returns without copying any text, so the array is of use only while
// the loader lives.
std::vector<const SLWCHAR*> StringsOf(const CStringLoader& loader) {
    std::vector<const SLWCHAR*> strings(loader.GetStringCount());
    for (uint32_t i = 0; i < strings.size(); ++i) strings[i] = loader.GetAt(i);
    return strings;
}

// Wall time per read of one thread while nThreads read the same table at once, each its own share
// of the reads, released together; the median of the rounds for each way, taking turns.
SSideBySide TimeThreads(const CStringLoader& loader, const std::vector<const SLWCHAR*>& array, int nThreads,
                        const std::vector<SRead>& reads, int nRounds) {
    std::vector<double> getAt, ideal;
    // With 2,000,000 reads and 8 threads each share is 250,000, and thread 3 starts at read
    // 750,000. A remainder is left unread. The time is divided by one share, not by the total,
    // which gives the time per read as a single thread sees it.
    const size_t nEach = reads.size() / static_cast<size_t>(nThreads);
    for (int round = 0; round < 2 * nRounds; ++round) {
        const bool bGetAt = (round % 2 == 0) == (round / 2 % 2 == 0);
        // A gate in two steps: each worker adds one on arrival, and the main thread adds the last
        // one to open it. Eight workers therefore wait for the count to reach 9.
        std::atomic<int> ready{0};
        std::atomic<uint32_t> sink{0};
        double nStart = 0;
        {
            std::vector<TestThread> threads;
            for (int k = 0; k < nThreads; ++k) {
                // k is captured by value because the loop goes on changing it. The other captures
                // are references, which stay valid because the threads are joined before those
                // variables go out of scope.
                threads.emplace_back([&, k] {
                    const SRead* pRead = reads.data() + nEach * static_cast<size_t>(k);
                    ready.fetch_add(1);
                    // Spins without yielding, so that a worker starts reading as soon as the gate
                    // opens.
                    while (ready.load() < nThreads + 1) {
                    }
                    uint32_t nUnits = 0;
                    if (bGetAt) {
                        for (size_t i = 0; i < nEach; ++i) nUnits += loader.GetAt(pRead[i].nIndex)[0];
                    } else {
                        for (size_t i = 0; i < nEach; ++i) nUnits += lookup::IdealAt(array.data(), pRead[i].nIndex)[0];
                    }
                    // One atomic addition after the loop keeps the threads from contending for a
                    // shared counter while they are timed.
                    sink.fetch_add(nUnits);
                });
            }
            while (ready.load() < nThreads) YieldThread();
            // Read before the gate opens, so no read can precede the start. Wall time is needed
            // here: this thread's own processor time would leave out the workers'.
            nStart = bench::WallNs();
            ready.fetch_add(1);
            for (TestThread& thread : threads) thread.join();
        }
        (bGetAt ? getAt : ideal).push_back((bench::WallNs() - nStart) / static_cast<double>(nEach));
    }
    return SSideBySide{Median(getAt), Median(ideal)};
}

// Returns 1 when a table cannot be written or loaded, and 0 once the rows have run, even if some
// missed their bound; Row counts those for main.
int RunTargets(const std::string& directory, int nRounds) {
    const uint32_t kBig = 1000000, kSmall = 100000, kMostTables = 64;
    if (!EnsureTable(TablePath(directory, kBig), kBig) || !EnsureTable(TablePath(directory, kSmall), kSmall)) {
        std::fprintf(stderr, "cannot write the tables in %s\n", directory.c_str());
        return 1;
    }
    // The fixed seed makes every run draw the same indices.
    std::mt19937 random(7);

    {
        CStringLoader* pLoader = LoadTable(TablePath(directory, kBig));
        if (pLoader == nullptr || pLoader->GetStringCount() != kBig) return 1;
        const std::vector<std::vector<const SLWCHAR*>> arrays = {StringsOf(*pLoader)};
        const std::vector<CStringLoader*> loaders = {pLoader};
        std::vector<SRead> reads(2 * kBig);
        for (SRead& read : reads) read = SRead{0, static_cast<uint32_t>(random() % kBig)};
        (void)pLoader->GetAt(kBig / 2);  // the first far read builds the index
        Row("GetAt at random / ideal lookup (string read, 1,000,000)", TimeReads(loaders, arrays, reads, nRounds), 1.5);
        for (uint32_t i = 0; i < reads.size(); ++i) reads[i].nIndex = i % kBig;
        Measured("GetAt in index order / ideal lookup in index order", TimeReads(loaders, arrays, reads, nRounds));
        // Drawn anew because the row before overwrote the indices with sequential ones.
        for (SRead& read : reads) read.nIndex = static_cast<uint32_t>(random() % kBig);
        Row("GetAt at random, 8 threads on one table / ideal, 8 threads", TimeThreads(*pLoader, arrays[0], 8, reads, nRounds), 1.5);
        CStringLoader::DestroyStringLoader(&pLoader);
    }

    std::vector<CStringLoader*> loaders;
    std::vector<std::vector<const SLWCHAR*>> arrays;
    // The counts rise, so loaders carry over from one row to the next: going from 5 to 16 loads 11
    // more. Each loader reads the same file into a list of its own.
    for (uint32_t nTables : {1u, 4u, 5u, 16u, kMostTables}) {
        while (loaders.size() < nTables) {
            CStringLoader* pLoader = LoadTable(TablePath(directory, kSmall));
            if (pLoader == nullptr || pLoader->GetStringCount() != kSmall) return 1;
            loaders.push_back(pLoader);
            arrays.push_back(StringsOf(*pLoader));
        }
        std::vector<CStringLoader*> used(loaders.begin(), loaders.begin() + nTables);
        std::vector<std::vector<const SLWCHAR*>> usedArrays(arrays.begin(), arrays.begin() + nTables);
        // Has every loader's index built before timing; for those kept from an earlier row this is
        // just one more read.
        for (CStringLoader* pLoader : used) (void)pLoader->GetAt(kSmall / 2);
        std::vector<SRead> reads(2 * kBig);
        // Successive reads go to different loaders: with 4 tables the order is 0, 1, 2, 3, 0,
        // while the index within each is random.
        for (uint32_t i = 0; i < reads.size(); ++i) reads[i] = SRead{i % nTables, static_cast<uint32_t>(random() % kSmall)};
        Row("GetAt at random, " + std::to_string(nTables) + " loaders in turn / ideal over as many",
            TimeReads(used, usedArrays, reads, nRounds), 2);
    }
    // Destroyed first, so that these tables are not among the live loaders in the rows that
    // follow.
    for (CStringLoader*& pLoader : loaders) CStringLoader::DestroyStringLoader(&pLoader);
    bench::RunLoaderRows(nRounds);
    return 0;
}

// The layout floor of a load (bench/fresh/layout_floor.cpp), through the C library's files.
struct SOwned {
    uint32_t m_nLength;
    char16_t* m_pUnits;
};

inline uint32_t UnitAt(const uint8_t* pText, size_t index) {
    return static_cast<uint32_t>(pText[2 * index]) | (static_cast<uint32_t>(pText[2 * index + 1]) << 8);
}
inline bool IsSeparator(uint32_t unit) { return unit == 0x20 || unit == 0x09 || unit == 0x0D || unit == 0x0A; }

// Returns the number of strings, or 0 when the file cannot be opened. The owned strings are left
// for the process's exit to free.
size_t LoadFloor(const char* pPath) {
    std::FILE* pFile = std::fopen(pPath, "rb");
    if (pFile == nullptr) return 0;
    std::setvbuf(pFile, nullptr, _IONBF, 0);
    std::fseek(pFile, 0, SEEK_END);
    const size_t nSize = static_cast<size_t>(std::ftell(pFile));
    std::fseek(pFile, 0, SEEK_SET);
    // A size of 10 gives 16 bytes, and so does 12. Even an empty file gets 4 bytes, which keeps
    // pBuffer + 2 inside the buffer.
    const size_t nPadded = ((nSize + 3) & ~size_t(3)) + 4;
    uint8_t* const pBuffer = new uint8_t[nPadded];
    std::memset(pBuffer, 0, nPadded);
    const size_t nRead = std::fread(pBuffer, 1, nSize, pFile);
    std::fclose(pFile);
    std::list<SOwned*> list;
    const uint8_t* const pText = pBuffer + 2;
    // Skips the two bytes of the byte order mark and ignores an odd last byte: 11 bytes read give
    // 4 units. The test for fewer than 2 stops the unsigned subtraction from wrapping.
    const size_t nUnits = nRead < 2 ? 0 : (nRead - 2) / 2;
    size_t i = 0;
    for (;;) {
        while (i < nUnits && IsSeparator(UnitAt(pText, i))) ++i;
        // A zero unit ends the table even if more bytes follow it.
        if (i == nUnits || UnitAt(pText, i) == 0) break;
        size_t j = i;
        uint32_t unit = 0;
        while (j < nUnits && (unit = UnitAt(pText, j)) != 0 && !IsSeparator(unit)) ++j;
        SOwned* pOwned = new SOwned;
        pOwned->m_nLength = static_cast<uint32_t>(j - i);
        pOwned->m_pUnits = new char16_t[j - i + 1];
        std::memcpy(pOwned->m_pUnits, pText + 2 * i, 2 * (j - i));
        pOwned->m_pUnits[j - i] = 0;
        list.push_back(pOwned);
        // Resumes at the unit that ended the string: for "ab cd" i goes from 0 to 2, the separator
        // loop moves it to 3, and the next string ends at 5.
        i = j;
    }
    delete[] pBuffer;
    return list.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "load") == 0 || std::strcmp(argv[1], "floor") == 0)) {
        size_t nStrings = 0;
        const double nStart = NowNs();
        if (argv[1][0] == 'f') {
            nStrings = LoadFloor(argv[2]);
        } else if (CStringLoader* pLoader = LoadTable(argv[2])) {
            nStrings = pLoader->GetStringCount();
            const double nEnd = NowNs();
            std::printf("%.6f %zu\n", (nEnd - nStart) / 1e6, nStrings);
            return 0;  // the process's exit frees it, as the floor's does
        }
        // Reached by the floor and by a load that failed; the latter prints 0 strings and exits
        // with 1.
        std::printf("%.6f %zu\n", (NowNs() - nStart) / 1e6, nStrings);
        return nStrings == 0 ? 1 : 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s DIR [ROUNDS] | load FILE | floor FILE\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is not a number; raising it to 1 guarantees Median a sample.
    const int nRounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    const int nResult = RunTargets(argv[1], nRounds);
    if (nResult != 0) return nResult;
    const int nFailed = bench::FailedRows();
    // With no failures the format has no conversion, and printf ignores the extra argument.
    std::printf(nFailed == 0 ? "every lookup target met\n" : "%d lookup target(s) not met\n", nFailed);
    return nFailed == 0 ? 0 : 3;
}
