// Writing a list to a buffer and parsing it back, from 10,000 to 1,000,000 strings.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cold_start.h"
#include "table_generator.h"

namespace {

// Times the library's in-memory writer and parser alone: a loader subclass exposes the two buffer
// routines and stubs out Load and Save. Each benchmark fills a loader's list from the generated
// table and stops the clock for cache eviction and cleanup. Writing gets a new buffer each round,
// while parsing reuses one buffer that is restored from a copy.
class CCodecLoader : public CStringLoader {
public:
    CCodecLoader() : CStringLoader(nullptr) {}
    uint32_t Load(uint32_t) override { return 0; }
    uint32_t Save(uint32_t) override { return 0; }
    uint32_t Read(SMemoryBufferInfo* pInfo) { return ReadStringFromBuffer(pInfo); }
    uint32_t Write(SMemoryBufferInfo* pInfo) { return WriteStringToBuffer(pInfo); }
    CStringList& List() { return *m_pStringList; }
};

// The casts widen before multiplying: 5,000 rounds of 1,000,000 strings is 5,000,000,000 items,
// too many for 32 bits.
void Report(benchmark::State& state, uint32_t nStrings, uint32_t nBytes) {
    state.SetComplexityN(nStrings);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nStrings);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nBytes);
}

void BM_WriteStringToBuffer(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    CCodecLoader loader;
    bench::FillList(loader.List(), bench::GenerateTable(nStrings));
    uint32_t nBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::EvictCaches();
        state.ResumeTiming();
        SMemoryBufferInfo info = {0, 0, nullptr};
        benchmark::DoNotOptimize(loader.Write(&info));
        state.PauseTiming();
        nBytes = info.nSize;
        // Each round owns the buffer that Write left in info, and frees it off the clock.
        delete[] info.pBuffer;
        state.ResumeTiming();
    }
    Report(state, nStrings, nBytes);
}

void BM_ReadStringFromBuffer(benchmark::State& state) {
    const uint32_t nStrings = static_cast<uint32_t>(state.range(0));
    CCodecLoader writer;
    bench::FillList(writer.List(), bench::GenerateTable(nStrings));
    SMemoryBufferInfo pristine = {0, 0, nullptr};
    writer.Write(&pristine);
    // Both structs point at one buffer; pristine keeps the size for Report and the pointer for the
    // final delete[].
    SMemoryBufferInfo info = pristine;
    std::vector<uint8_t> copy(pristine.pBuffer, pristine.pBuffer + pristine.nSize + 4);

    CCodecLoader reader;
    for (auto _ : state) {
        state.PauseTiming();
        // The parse zeroes the separators it splits at, and appends: start each round afresh.
        std::memcpy(info.pBuffer, copy.data(), copy.size());
        // Emptying the list comes before StartCold, so that the heap reset also covers the chunks
        // just freed.
        reader.List().RemoveAll(true);
        bench::StartCold();
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.Read(&info));
    }
    // The list is emptied before each parse, so this counts the last round's strings, not a
    // running total.
    if (reader.GetStringCount() != nStrings) state.SkipWithError("parse lost strings");
    Report(state, nStrings, pristine.nSize);
    delete[] pristine.pBuffer;
}

}  // namespace

BENCHMARK(BM_WriteStringToBuffer)
    ->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadStringFromBuffer)
    ->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
