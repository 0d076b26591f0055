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
    for (uint32_t nStrings : bench::kTableSizes) {
        bench::LoaderPtr pLoader = bench::OpenTable(nStrings, false);
        const size_t nFile = static_cast<size_t>(std::filesystem::file_size(bench::TablePath(nStrings, false)));
        gLive = gPeak = gAllocations = gReleases = 0;
        gCounting = true;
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
    }
    std::printf("(allocations: held after the call + released during it)\n");
    return 0;
}
