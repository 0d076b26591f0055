// The tool's folders are layers: a file includes files of its own folder and of the folders it
// builds on, never of one above, and names each from the tool's folder down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself; main.cpp, at the top, may include them all.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"system", {}},
    {"text", {}},
    {"report", {"text", "system"}},
    {"exchange", {"text"}},
    {"table", {"text", "system", "report"}},
    {"commands", {"text", "system", "report", "exchange", "table"}},
};

TEST(ToolLayers, NoIncludeRunsUpward) {
    const fs::path root = STRTABLE_SOURCE_DIR;
    // From outside the tool, only the public header, the format's facts and the library's replace
    // of a whole file, which -o writes through.
    const fs::path outside[] = {root / "../../include", root / "../../src/format"};
    const fs::path libraryReplace = root / "../../src/loader/transfer_steps.h";
    const std::regex include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string folder = relative.has_parent_path() ? relative.begin()->string() : "";
        SCOPED_TRACE(relative.string());
        ASSERT_TRUE(folder.empty() || kMayInclude.count(folder)) << "a folder with no place among the layers";
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            const std::string name = match[1];
            const size_t slash = name.find('/');
            if (slash == std::string::npos) {
                EXPECT_TRUE(fs::exists(outside[0] / name) || fs::exists(outside[1] / name) ||
                            name == libraryReplace.filename())
                    << name << ": named without its folder, or from elsewhere in the library";
                continue;
            }
            const std::string target = name.substr(0, slash);
            EXPECT_NE(target, "..") << name;
            if (folder.empty() || target == folder) continue;
            EXPECT_TRUE(kMayInclude.at(folder).count(target)) << name << ": " << folder << "/ may not include " << target << "/";
        }
    }
    EXPECT_GT(files, 40u);
}

}  // namespace
