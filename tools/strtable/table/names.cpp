#include "table/names.h"

#include <algorithm>

#include "table_format.h"

namespace strtable {

namespace {
using stringloader::format::kMaxPathUnits;
// A write hands over the composed path in UTF-8 in as many bytes, its terminator included.
constexpr size_t kMaxWrittenBytes = stringloader::format::kNarrowPathBytes - 1;

// Composed as the library composes it, whatever its length.
Units ComposedPath(const Units& name) {
    const SLWCHAR* pDirectory = CStringLoader::GetDefaultDirectory();
    const size_t nPath = stringloader::format::ComposePath<SLWCHAR>(name.c_str(), pDirectory, nullptr, 0);
    Units path(nPath + 1, 0);
    stringloader::format::ComposePath(name.c_str(), pDirectory, &path[0], path.size());
    path.resize(nPath);
    return path;
}
}  // namespace

bool NameToUnits(const std::string& name, Units* pUnits, std::string* pReason) {
    size_t bad = 0;
    if (Utf8ToUnits(name, pUnits, &bad)) return true;
    *pReason = "the file name is not valid UTF-8 (byte " + std::to_string(bad) + ")";
    return false;
}

std::string NativePath(const Units& name) {
    std::string path = UnitsToUtf8(ComposedPath(name));
    std::transform(path.begin(), path.end(), path.begin(), stringloader::format::MapSeparator<char>);
    return path;
}

std::string NameProblem(const Units& name) {
    if (name.empty()) return "the file name is empty";
    if (std::any_of(name.begin(), name.end(), stringloader::format::IsWildcard<SLWCHAR>))
        return "the library refuses names holding ? or *";
    if (ComposedPath(name).size() > kMaxPathUnits)
        return "the path is longer than " + std::to_string(kMaxPathUnits) + " characters";
    return std::string();
}

std::string WriteNameProblem(const Units& name) {
    const size_t bytes = UnitsToUtf8(ComposedPath(name)).size();
    if (bytes <= kMaxWrittenBytes) return std::string();
    return "the name is too long to write: the path takes " + std::to_string(bytes) +
           " bytes of UTF-8, and the library writes names of at most " + std::to_string(kMaxWrittenBytes);
}

}  // namespace strtable
