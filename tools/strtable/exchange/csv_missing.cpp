// CSV in a build without libcsv.
#include "exchange/csv_format.h"

namespace strtable {

namespace {

const char kMissing[] = "this strtable was built without CSV (libcsv)";

}  // namespace

bool WriteCsv(const Views&, const Views*, bool, const TextSink&, Problems* pProblems) {
    pProblems->push_back({0, kMissing});
    return false;
}

// Fails whatever the bytes hold, and leaves *pStrings as it was.
bool ReadCsv(const std::string&, Strings*, Problems* pProblems) {
    pProblems->push_back({0, kMissing});
    return false;
}

bool CsvBuilt() { return false; }

}  // namespace strtable
