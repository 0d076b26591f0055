// The memory a Load takes: every allocation and release through the global operators is
// counted (in the sizes the allocator gives), and the peak during the call is set beside what the
// loaded list holds afterwards. Prints a line a table size, and with --summary=FILE appends
// "Memory/N peak bound held allocations" lines for scripts/bench.
//
// A program of its own, so the benchmarks' timings never run through these operators.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "bench_tables.h"

namespace {

bool gCounting = false;
size_t gLive = 0;
size_t gPeak = 0;
size_t gAllocations = 0;
size_t gReleases = 0;

void* Allocate(size_t nBytes) {
    void* p = std::malloc(nBytes == 0 ? 1 : nBytes);
    if (p != nullptr && gCounting) {
        gLive += malloc_usable_size(p);
        if (gLive > gPeak) gPeak = gLive;
        ++gAllocations;
    }
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
    if (gCounting) {
        gLive -= malloc_usable_size(p);
        ++gReleases;
    }
    std::free(p);
}

}  // namespace

void* operator new(size_t n) {
    void* p = Allocate(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n) {
    void* p = Allocate(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

int main(int argc, char** argv) {
    std::string summary;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--summary=", 10) == 0) summary = argv[i] + 10;
    }
    if (!bench::WriteTables()) {
        std::fprintf(stderr, "cannot write the tables in %s\n", bench::TableDirectory().string().c_str());
        return 1;
    }
    std::ofstream out;
    if (!summary.empty()) out.open(summary, std::ios::app);

    std::printf("%-10s %12s %12s %12s %10s %12s %12s\n", "strings", "file bytes", "peak bytes",
                "held after", "per string", "allocations", "peak/bound");
    for (uint32_t nStrings : bench::TableSizes()) {
        const size_t nFile = static_cast<size_t>(std::filesystem::file_size(bench::TablePath(nStrings, false)));
        gLive = 0;
        gCounting = true;
        bench::LoaderPtr pLoader = bench::OpenTable(nStrings, false);
        const size_t nCreated = gLive;  // the loader, its name and its empty list
        gLive = gPeak = gAllocations = gReleases = 0;
        const uint32_t nResult = pLoader->Load(1);
        gCounting = false;
        if (nResult == 0 || pLoader->GetStringCount() != nStrings) {
            std::fprintf(stderr, "the load of %u strings failed\n", nStrings);
            return 1;
        }
        // What is still held is the list's own: three allocations a string, the file's buffer
        // and the call's descriptor gone.
        const size_t nHeld = gLive;
        const size_t nBound = nFile + nHeld;
        const size_t nHeldAllocations = gAllocations - gReleases;
        std::printf("%-10u %12zu %12zu %12zu %10.1f %6zu + %-5zu %12.4f\n", nStrings, nFile, gPeak, nHeld,
                    static_cast<double>(nHeld) / nStrings, nHeldAllocations, gReleases,
                    static_cast<double>(gPeak) / static_cast<double>(nBound));
        if (out) {
            out << "Memory/" << nStrings << ' ' << gPeak << ' ' << nBound << ' ' << nHeld << ' '
                << nHeldAllocations << ' ' << gReleases << '\n';
        }

        // Reads at random build GetAt's index of the list; destroying the loader gives back
        // everything counted since the load began.
        gCounting = true;
        const size_t nAllocationsBefore = gAllocations;
        uint32_t index = 12345;
        for (int k = 0; k < 1000; ++k) {
            index = (index * 2654435761u + 7u) % nStrings;
            if (pLoader->GetAt(index) == nullptr) return 1;
        }
        const size_t nIndex = gLive - nHeld;
        const size_t nIndexBlocks = gAllocations - nAllocationsBefore;
        pLoader.reset();
        const long long nLeft = static_cast<long long>(gLive) + static_cast<long long>(nCreated);
        gCounting = false;
        std::printf("%-10s index of GetAt: %zu bytes in %zu block(s), %.2f a string; left after destroy: %lld bytes\n",
                    "", nIndex, nIndexBlocks, static_cast<double>(nIndex) / nStrings, nLeft);
        if (out) out << "IndexMemory/" << nStrings << ' ' << nIndex << ' ' << nIndexBlocks << ' ' << nLeft << '\n';
    }
    std::printf("(allocations: held after the call + released during it)\n");
    return 0;
}
