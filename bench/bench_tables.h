// The string table files the benchmarks read: made at run time from the seeded generator, one
// plain (.txt) and one encoded (.dat) file a size, in the directory STRINGLOADER_BENCH_DIR names
// (the system's temporary directory otherwise). Written by the library itself.
#ifndef STRINGLOADER_BENCH_BENCH_TABLES_H
#define STRINGLOADER_BENCH_BENCH_TABLES_H

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_api.h"
#else
#include "platform/posix_calls.h"
#endif
#include "table_generator.h"

namespace bench {

// 10,000 to 1,000,000 strings; 10,000,000 as well (about 270 MB a file, a few GB of memory
// while it runs) when STRINGLOADER_BENCH_10M is 1.
inline std::vector<uint32_t> TableSizes() {
    std::vector<uint32_t> sizes = {10000, 100000, 1000000};
    const char* pBig = std::getenv("STRINGLOADER_BENCH_10M");
    if (pBig != nullptr && std::string(pBig) == "1") sizes.push_back(10000000);
    return sizes;
}

inline std::filesystem::path TableDirectory() {
    const char* pDirectory = std::getenv("STRINGLOADER_BENCH_DIR");
    if (pDirectory != nullptr && *pDirectory != 0) return std::filesystem::path(pDirectory);
    return std::filesystem::temp_directory_path() / "stringloader-bench";
}

inline std::filesystem::path TablePath(uint32_t nCount, bool bEncoded) {
    return TableDirectory() / ("table-" + std::to_string(nCount) + (bEncoded ? ".dat" : ".txt"));
}

// The library's form of a file name: the path's UTF-16 units.
inline WString LibraryName(const std::filesystem::path& path) {
    const std::u16string units = path.u16string();
    return WString(units.begin(), units.end());
}

// Saves skip the flushes of the replacement while one of these lives, so that a save measures
// the library and not the disk.
class CNoFlush {
public:
#ifdef _WIN32
    CNoFlush() { stringloader::platform::win32::api::Table().FlushFileBuffers.m_pCurrent = [](HANDLE) -> BOOL { return TRUE; }; }
    ~CNoFlush() { stringloader::platform::win32::api::Restore("FlushFileBuffers"); }
#else
    CNoFlush() { stringloader::platform::posix::Table().Fsync.m_pCurrent = [](int) { return 0; }; }
    ~CNoFlush() { stringloader::platform::posix::Restore("fsync"); }
#endif
    CNoFlush(const CNoFlush&) = delete;
    CNoFlush& operator=(const CNoFlush&) = delete;
};

struct LoaderDeleter {
    void operator()(CStringLoader* pLoader) const { CStringLoader::DestroyStringLoader(&pLoader); }
};
typedef std::unique_ptr<CStringLoader, LoaderDeleter> LoaderPtr;

inline LoaderPtr OpenTable(uint32_t nCount, bool bEncoded) {
    return LoaderPtr(CStringLoader::CreateStringLoader(LibraryName(TablePath(nCount, bEncoded)).c_str()));
}

// Writes both files of every size; false when one could not be written. A size whose two files
// are there is kept: a save replaces a file whole, so a file that is there is complete, and the
// generator is seeded, so it would write the same bytes.
inline bool WriteTables() {
    std::error_code error;
    std::filesystem::create_directories(TableDirectory(), error);
    CNoFlush noFlush;
    for (uint32_t nCount : TableSizes()) {
        if (std::filesystem::exists(TablePath(nCount, false), error) &&
            std::filesystem::exists(TablePath(nCount, true), error)) {
            continue;
        }
        CStringList list;
        FillList(list, GenerateTable(nCount));
        for (bool bEncoded : {false, true}) {
            LoaderPtr pLoader = OpenTable(nCount, bEncoded);
            if (!pLoader) return false;
            pLoader->SetStringList(&list);
            if (pLoader->Save(1) != 1) return false;
        }
    }
    return true;
}

}  // namespace bench

#endif
