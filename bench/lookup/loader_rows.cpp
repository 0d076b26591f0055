// Loaders made and destroyed among many live ones, and on many threads at once: what one costs
// must not grow with the loaders alive, nor with the threads making theirs.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "StringLoader.h"
#include "bench_rows.h"
#include "test_thread.h"

namespace bench {
namespace {

const SLWCHAR kName[] = {'l', 'o', 'a', 'd', 'e', 'r', '.', 't', 'x', 't', 0};
const SLWCHAR kText[] = {'o', 'n', 'e', 0};

uint32_t Cores() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
#else
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : static_cast<uint32_t>(n);
#endif
}

// A loader holding one string, as a host's holds its table.
CStringLoader* MakeLoader(const CStringList& list) {
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(kName);
    if (pLoader != nullptr) pLoader->SetStringList(&list);
    return pLoader;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nanoseconds to destroy one of nDestroyed loaders among nLive others kept alive.
double DestroyNs(uint32_t nLive, uint32_t nDestroyed, const CStringList& list) {
    std::vector<CStringLoader*> live(nLive), destroyed(nDestroyed);
    for (CStringLoader*& pLoader : live) pLoader = MakeLoader(list);
    for (CStringLoader*& pLoader : destroyed) pLoader = MakeLoader(list);
    const double nStart = WallNs();
    for (CStringLoader*& pLoader : destroyed) CStringLoader::DestroyStringLoader(&pLoader);
    const double nEach = (WallNs() - nStart) / nDestroyed;
    for (CStringLoader*& pLoader : live) CStringLoader::DestroyStringLoader(&pLoader);
    return nEach;
}

// Nanoseconds of one thread's loader made and destroyed while nThreads do the same at once,
// each keeping 1,000 loaders alive beside.
double ChurnNs(uint32_t nThreads, uint32_t nCycles, const CStringList& list) {
    std::atomic<uint32_t> ready{0};
    std::vector<double> each(nThreads);
    std::vector<TestThread> threads;
    for (uint32_t k = 0; k < nThreads; ++k) {
        threads.emplace_back([&, k] {
            std::vector<CStringLoader*> kept(1000);
            for (CStringLoader*& pLoader : kept) pLoader = MakeLoader(list);
            ready.fetch_add(1);
            while (ready.load() < nThreads) YieldThread();
            const double nStart = WallNs();
            for (uint32_t i = 0; i < nCycles; ++i) {
                CStringLoader* pLoader = MakeLoader(list);
                CStringLoader::DestroyStringLoader(&pLoader);
            }
            each[k] = (WallNs() - nStart) / nCycles;
            for (CStringLoader*& pLoader : kept) CStringLoader::DestroyStringLoader(&pLoader);
        });
    }
    for (TestThread& thread : threads) thread.join();
    return Median(each);
}

}  // namespace

void RunLoaderRows(int nRounds) {
    CStringList list;
    list.Insert(new CFixedString(kText), POSITION_END);
    std::vector<double> few, many, one, all;
    const uint32_t nThreads = std::min<uint32_t>(15, Cores());
    for (int round = 0; round < nRounds; ++round) {
        few.push_back(DestroyNs(1000, 2000, list));
        many.push_back(DestroyNs(80000, 2000, list));
        one.push_back(ChurnNs(1, 20000, list));
        all.push_back(ChurnNs(nThreads, 20000, list));
    }
    Row("DestroyStringLoader among 80,000 live / among 1,000 live", SSideBySide{Median(many), Median(few)}, 3);
    Row("a loader made and destroyed, " + std::to_string(nThreads) + " threads at once / one thread",
        SSideBySide{Median(all), Median(one)}, 3);
}

}  // namespace bench
