// A fresh directory for one test, removed with all it holds, and the few file-name helpers
// that differ by platform.
#ifndef STRINGLOADER_TEMP_DIRECTORY_H
#define STRINGLOADER_TEMP_DIRECTORY_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

#if defined(_WIN32)
// Windows refuses a colon inside a file name and paths past MAX_PATH.
constexpr bool kAnyNameOpens = false;
#else
constexpr bool kAnyNameOpens = true;
#endif

// The library's form of a path: its UTF-16 units, native separators.
inline WString LibraryName(const fs::path& path) {
    const std::u16string units = path.u16string();
    return WString(units.begin(), units.end());
}

class CTempDirectory {
public:
    CTempDirectory() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("strtable-test-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(candidate, error)) m_path = candidate;
        }
    }
    ~CTempDirectory() {
        std::error_code error;
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }
    CTempDirectory(const CTempDirectory&) = delete;
    CTempDirectory& operator=(const CTempDirectory&) = delete;

    const fs::path& Path() const { return m_path; }
    // relative in '/' form.
    fs::path operator/(const std::string& relative) const { return (m_path / fs::u8path(relative)).lexically_normal(); }
    WString Name(const std::string& relative = std::string()) const {
        return LibraryName(relative.empty() ? m_path : *this / relative);
    }

    // Creates the file (and its directories) holding bytes.
    void Put(const std::string& relative, const std::string& bytes) const {
        const fs::path path = *this / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The file's bytes, or "<none>" when it cannot be read.
    std::string Get(const std::string& relative) const {
        std::ifstream in(*this / relative, std::ios::binary);
        if (!in) return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in a directory, sorted.
    std::vector<std::string> Entries(const std::string& relative = std::string()) const {
        std::vector<std::string> names;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(relative.empty() ? m_path : *this / relative, error))
            names.push_back(entry.path().filename().u8string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path m_path;
};

// Makes a directory the working directory for a scope.
class CWorkingDirectory {
public:
    explicit CWorkingDirectory(const fs::path& path) : m_previous(fs::current_path()) { fs::current_path(path); }
    ~CWorkingDirectory() {
        std::error_code error;
        fs::current_path(m_previous, error);
    }
    CWorkingDirectory(const CWorkingDirectory&) = delete;
    CWorkingDirectory& operator=(const CWorkingDirectory&) = delete;

private:
    fs::path m_previous;
};

// A drive-letter name (a full path) for `relative` in a directory that is the working
// directory. On Windows it is the directory's own absolute path; elsewhere "C:\..." names the
// folder "C:" in the working directory. *pRelative is where the file lives, in '/' form.
inline WString DriveLetterName(const CTempDirectory& directory, const std::string& relative, std::string* pRelative) {
    std::string backslashed = relative;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
#if defined(_WIN32)
    *pRelative = relative;
    return directory.Name(relative);
#else
    (void)directory;
    *pRelative = "C:/" + relative;
    return W(("C:\\" + backslashed).c_str());
#endif
}

// A name for `relative` in the directory that begins with two separators: on Windows the
// directory's absolute path under "\\?\", elsewhere under "/" (its path begins with one more).
inline WString TwoSeparatorName(const CTempDirectory& directory, const std::string& relative) {
#if defined(_WIN32)
    return W("\\\\?\\") + directory.Name(relative);
#else
    return W("/") + directory.Name(relative);
#endif
}

#endif
