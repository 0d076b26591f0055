// The benchmark program: writes the tables, runs the benchmarks, and with --summary=FILE writes
// one line "name milliseconds" a benchmark (processor time, the median when repeated) for
// scripts/bench.
// --tables-only writes the tables and stops.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_tables.h"

namespace {

// Prints the usual console table and also keeps one processor time per benchmark, which main
// writes out once the runs are over.
class CSummaryReporter : public benchmark::ConsoleReporter {
public:
    CSummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool bMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // With repetitions the single runs are passed over and the median aggregate stands for
            // them; without, the one iteration run counts.
            const bool bSingle = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!bMedian && !bSingle) continue;
            // The adjusted time is per iteration in the run's own unit, so dividing by the
            // multiplier gives seconds: 250 us / 1e6 * 1e3 = 0.25 ms.
            const double nMilliseconds =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            // run_name carries no "_median" suffix, so the key is the same with or without
            // repetitions.
            m_medians[run.run_name.str()] = nMilliseconds;
        }
    }
    bool Write(const std::string& path) const {
        // Appending keeps the lines already in the file.
        std::ofstream out(path, std::ios::app);
        for (const auto& entry : m_medians) out << entry.first << ' ' << entry.second << '\n';
        return static_cast<bool>(out);
    }

private:
    std::map<std::string, double> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
    std::string summary;
    bool bTablesOnly = false;
    // The library would reject this program's own two options, so it is handed only the others,
    // with argv[0] still first.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--summary=", 10) == 0) {
            summary = argv[i] + 10;
        } else if (std::strcmp(argv[i], "--tables-only") == 0) {
            bTablesOnly = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!bench::WriteTables()) {
        std::fprintf(stderr, "cannot write the tables in %s\n", bench::TableDirectory().string().c_str());
        return 1;
    }
    if (bTablesOnly) return 0;

    int nArgs = static_cast<int>(args.size());
    // Initialize takes out the flags it knows and lowers nArgs; whatever remains after the program
    // name is an error.
    benchmark::Initialize(&nArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, args.data())) return 1;
    CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!summary.empty() && !reporter.Write(summary)) return 1;
    return 0;
}
