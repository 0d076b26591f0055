// What the fuzz targets share: an independent reading of a table's bytes to check the library
// against, a folder of files for one process, and the check that ends the run.
#ifndef STRINGLOADER_FUZZ_SUPPORT_H
#define STRINGLOADER_FUZZ_SUPPORT_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_require.h"
#include "loader/encoded_string_loader.h"
#include "test_support.h"

// Whether Load takes these plain bytes, and the strings it should then add: the mark FF FE and
// at least one whole unit; the text ends at the first zero unit or at the data's end (an odd
// last byte is a unit of its own); strings are the runs between space, tab, CR and LF.
inline bool ReferenceRead(const std::string& bytes, std::vector<WString>* pStrings) {
    pStrings->clear();
    if (bytes.size() < 4 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xFE)
        return false;
    WString current;
    for (size_t i = 2; i < bytes.size(); i += 2) {
        const unsigned low = static_cast<uint8_t>(bytes[i]);
        const unsigned high = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
        const SLWCHAR unit = static_cast<SLWCHAR>(low | (high << 8));
        if (unit == 0) break;
        if (unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n') {
            if (!current.empty()) pStrings->push_back(current);
            current.clear();
        } else {
            current.push_back(unit);
        }
    }
    if (!current.empty()) pStrings->push_back(current);
    return true;
}

inline std::string Xor(std::string bytes) {
    for (char& byte : bytes) byte = static_cast<char>(byte ^ CEncodedStringLoader::kKey);
    return bytes;
}

// A folder for this process's files, made on first use and removed at exit; the loaders'
// default directory.
class CFuzzFolder {
public:
    static CFuzzFolder& Get() {
        static CFuzzFolder s_folder;
        return s_folder;
    }
    ~CFuzzFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_REQUIRE(out.good());
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t Count() const {
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(m_path); it != std::filesystem::directory_iterator(); ++it) ++n;
        return n;
    }

private:
    CFuzzFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("strtable-fuzz-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) m_path = candidate;
        }
        FUZZ_REQUIRE(!m_path.empty());
        const std::u16string units = m_path.u16string();
        CStringLoader::SetDefaultDirectory(WString(units.begin(), units.end()).c_str());
    }
    std::filesystem::path m_path;
};

// The two forms on disk, by the name's extension.
struct SFuzzForm {
    const char* m_pExtension;
    bool m_bEncoded;
};
constexpr SFuzzForm kFuzzForms[] = {{".txt", false}, {".dat", true}};

#endif
