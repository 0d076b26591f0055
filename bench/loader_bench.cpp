// The library's operations on whole tables of 10,000 to 1,000,000 strings, beside the floor: the
// same file read and scanned for its strings with nothing built.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "cold_start.h"

namespace {

inline uint32_t Unit(const uint8_t* pText, size_t index) {
    return static_cast<uint32_t>(pText[2 * index]) | (static_cast<uint32_t>(pText[2 * index + 1]) << 8);
}

inline bool IsSeparator(uint32_t unit) {
    return unit == 0x0020 || unit == 0x0009 || unit == 0x000D || unit == 0x000A;
}

// The least any loader has to do: read the whole file into one buffer and find its strings.
uint32_t ReadAndScan(const std::string& path) {
    std::FILE* pFile = std::fopen(path.c_str(), "rb");
    if (pFile == nullptr) return 0;
    std::setvbuf(pFile, nullptr, _IONBF, 0);  // straight into the buffer, no copy on the way
    std::error_code error;
    const size_t nSize = static_cast<size_t>(std::filesystem::file_size(path, error));
    uint8_t* const pBuffer = new uint8_t[nSize + 8];
    const size_t nRead = std::fread(pBuffer, 1, nSize, pFile);
    std::fclose(pFile);

    const uint8_t* const pText = pBuffer + 2;
    const size_t nUnits = nRead < 2 ? 0 : (nRead - 2) / 2;
    uint32_t nStrings = 0;
    size_t i = 0;
    for (;;) {
        while (i < nUnits && IsSeparator(Unit(pText, i))) ++i;
        if (i == nUnits || Unit(pText, i) == 0) break;
        ++nStrings;
        uint32_t unit = 0;
        while (i < nUnits && ((unit = Unit(pText, i)) > 0x0020 || (unit != 0 && !IsSeparator(unit)))) ++i;
    }
    delete[] pBuffer;
    return nStrings;
}

// The plain table of nStrings, loaded; null (and the case skipped) when it cannot be.
bench::LoaderPtr LoadedTable(benchmark::State& state, uint32_t nStrings) {
    bench::LoaderPtr pLoader = bench::OpenTable(nStrings, false);
    if (!pLoader || pLoader->Load(1) == 0) {
        state.SkipWithError("no table to read");
        pLoader.reset();
    }
    return pLoader;
}

void Report(benchmark::State& state, uint32_t nStrings) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nStrings);
    std::error_code error;
    const auto nBytes = std::filesystem::file_size(bench::TablePath(nStrings, false), error);
    if (!error) state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}

void BM_ReadAndScanFloor(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    const std::string path = bench::TablePath(nStrings, false).string();
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartCold();
        state.ResumeTiming();
        if (ReadAndScan(path) != nStrings) state.SkipWithError("the scan miscounted");
    }
    Report(state, nStrings);
}

// Every round loads into a fresh loader, from a heap as a fresh process has it.
void LoadRounds(benchmark::State& state, bool bEncoded) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartCold();
        bench::LoaderPtr pLoader = bench::OpenTable(nStrings, bEncoded);
        state.ResumeTiming();
        const uint32_t nResult = pLoader->Load(1);
        state.PauseTiming();
        if (nResult == 0 || pLoader->GetStringCount() != nStrings) state.SkipWithError("the load failed");
        pLoader.reset();
        state.ResumeTiming();
    }
    Report(state, nStrings);
}

void BM_LoadPlain(benchmark::State& state) { LoadRounds(state, false); }
void BM_LoadEncoded(benchmark::State& state) { LoadRounds(state, true); }

// Saves a loaded table over a copy of its file.
void SaveRounds(benchmark::State& state, bool bFlush) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    const std::filesystem::path target =
        bench::TableDirectory() / ("save-" + std::to_string(nStrings) + ".txt");
    std::error_code error;
    std::filesystem::copy_file(bench::TablePath(nStrings, false), target,
                               std::filesystem::copy_options::overwrite_existing, error);
    bench::LoaderPtr pLoader(CStringLoader::CreateStringLoader(bench::LibraryName(target).c_str()));
    if (error || !pLoader || pLoader->Load(1) == 0) {
        state.SkipWithError("no table to save");
        return;
    }
    std::unique_ptr<bench::CNoFlush> pNoFlush(bFlush ? nullptr : new bench::CNoFlush());
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartCold();
        state.ResumeTiming();
        if (pLoader->Save(7) != 7) state.SkipWithError("the save failed");
    }
    Report(state, nStrings);
}

void BM_Save(benchmark::State& state) { SaveRounds(state, false); }
// The same with the file and its directory flushed to the disk, as every save does.
void BM_SaveWithFlush(benchmark::State& state) { SaveRounds(state, true); }

void BM_SetStringList(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    CStringList source;
    bench::FillList(source, bench::GenerateTable(nStrings));
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartCold();
        bench::LoaderPtr pLoader = bench::OpenTable(nStrings, false);
        state.ResumeTiming();
        pLoader->SetStringList(&source);
        state.PauseTiming();
        if (pLoader->GetStringCount() != nStrings) state.SkipWithError("the copy lost strings");
        pLoader.reset();
        state.ResumeTiming();
    }
    Report(state, nStrings);
}

// What the typical host does: every string by index, in order.
void BM_GetAtInOrder(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    bench::LoaderPtr pLoader = LoadedTable(state, nStrings);
    if (!pLoader) return;
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartCold();
        state.ResumeTiming();
        for (uint32_t i = 0; i < nStrings; ++i) benchmark::DoNotOptimize(pLoader->GetAt(i));
    }
    Report(state, nStrings);
}

// A host asking for strings in no order: every round the same indices, uniform over the list
// (a fixed seed), as many as the list holds. The index the first far read builds is built before
// the rounds; BM_GetAtFirstFar times that read.
void BM_GetAtRandom(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    bench::LoaderPtr pLoader = LoadedTable(state, nStrings);
    if (!pLoader) return;
    std::mt19937 random(7);
    std::vector<uint32_t> order(nStrings);
    for (uint32_t& index : order) index = static_cast<uint32_t>(random() % nStrings);
    benchmark::DoNotOptimize(pLoader->GetAt(nStrings / 2));
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartCold();
        state.ResumeTiming();
        for (uint32_t index : order) benchmark::DoNotOptimize(pLoader->GetAt(index));
    }
    Report(state, nStrings);
}

// The first read far from both ends after a load: the one that builds the index.
void BM_GetAtFirstFar(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        bench::LoaderPtr pLoader = LoadedTable(state, nStrings);
        if (!pLoader) return;
        bench::StartCold();
        state.ResumeTiming();
        benchmark::DoNotOptimize(pLoader->GetAt(nStrings / 2));
        state.PauseTiming();
        pLoader.reset();
        state.ResumeTiming();
    }
}

// The same, round after round on a list the caches still hold: what a host that reads a small
// list again and again sees.
void BM_GetAtInOrderWarm(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    bench::LoaderPtr pLoader = LoadedTable(state, nStrings);
    if (!pLoader) return;
    for (auto _ : state) {
        for (uint32_t i = 0; i < nStrings; ++i) benchmark::DoNotOptimize(pLoader->GetAt(i));
    }
    Report(state, nStrings);
}

// The public header's visit of every string of a list, for hosts that hold the list.
void BM_VisitAll(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    bench::LoaderPtr pLoader = LoadedTable(state, nStrings);
    if (!pLoader) return;
    for (auto _ : state) {
        state.PauseTiming();
        bench::StartCold();
        state.ResumeTiming();
        uint32_t nUnits = 0;
        pLoader->GetStringList()->VisitAll(
            [](const CFixedString* pElement, void* pContext) {
                *static_cast<uint32_t*>(pContext) += pElement->m_pString[0];
            },
            &nUnits);
        benchmark::DoNotOptimize(nUnits);
    }
    Report(state, nStrings);
}

void TableSizes(benchmark::internal::Benchmark* pBenchmark) {
    for (uint32_t nStrings : bench::TableSizes()) pBenchmark->Arg(nStrings);
    pBenchmark->Unit(benchmark::kMillisecond);
}

#define STRINGLOADER_TABLE_SIZES() Apply(TableSizes)

}  // namespace

BENCHMARK(BM_ReadAndScanFloor)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_LoadPlain)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_LoadEncoded)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_Save)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_SaveWithFlush)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_SetStringList)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_GetAtInOrder)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_GetAtRandom)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_GetAtFirstFar)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_GetAtInOrderWarm)->STRINGLOADER_TABLE_SIZES();
BENCHMARK(BM_VisitAll)->STRINGLOADER_TABLE_SIZES();
