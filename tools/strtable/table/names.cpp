/*
 * Turns a name from the command line into the path the library would open, and words the reasons
 * to refuse it beforehand. The name becomes units first; the path composed from them serves the
 * native path, the length limit and the reserved-name test. The short-name test works on the
 * native path.
 */
#include "table/names.h"

#include <algorithm>

#include "system/system.h"
#include "table/table_form.h"
#include "table_format.h"

namespace strtable {

namespace {
using stringloader::format::kMaxPathUnits;

// Composed as the library composes it, whatever its length.
Units ComposedPath(const Units& name) {
    const SLWCHAR* pDirectory = CStringLoader::GetDefaultDirectory();
    // With no buffer the call only measures; the second call fills room for the text and its
    // closing zero, which the resize then cuts off.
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

// A default directory that ends with a separator of its own gets another from the library
// ("C:\t\" and "a.txt" make "C:\t\\a.txt", the same file): the path is shown with one.
std::string NativePath(const Units& name) {
    Units path = ComposedPath(name);
    const SLWCHAR* pDirectory = CStringLoader::GetDefaultDirectory();
    const size_t nDirectory = pDirectory != nullptr ? std::char_traits<SLWCHAR>::length(pDirectory) : 0;
    // The length shows whether directory and separator were really put in front. For "C:\t\" and
    // "a.txt" it is 5 + 1 + 5 = 11, and erasing the unit at index 5 leaves "C:\t\a.txt".
    if (nDirectory > 0 && path.size() == nDirectory + 1 + name.size() &&
        (pDirectory[nDirectory - 1] == '\\' || pDirectory[nDirectory - 1] == '/'))
        path.erase(nDirectory, 1);
    return SystemPath(UnitsToUtf8(path));
}

std::string NameProblem(const Units& name) {
    if (name.empty()) return "the file name is empty";
    const size_t nPrefix =
        TakesVerbatimPrefix() && stringloader::format::HasVerbatimPrefix(name.c_str()) ? format::kVerbatimPrefixUnits : 0;
    if (std::any_of(name.begin() + nPrefix, name.end(), stringloader::format::IsWildcard<SLWCHAR>))
        return "the library refuses names holding ? or *";
    if (ComposedPath(name).size() > kMaxPathUnits)
        return "the path is longer than " + std::to_string(kMaxPathUnits) + " characters";
    return ReservedNameReason(UnitsToUtf8(ComposedPath(name)));
}

std::string ShortNameProblem(const std::string& path) {
    if (!format::MayBeShortAlias(path.data(), path.data() + path.size())) return std::string();
    const std::string longPath = LongPathOf(path);
    // An alias is accepted when both names choose the same form, and a long name that cannot be
    // found raises no objection.
    if (longPath.empty() || FormOfName(longPath) == FormOfName(path)) return std::string();
    const std::string::size_type slash = longPath.find_last_of("\\/");
    const std::string leaf = slash == std::string::npos ? longPath : longPath.substr(slash + 1);
    return "the short name of " + leaf + ", whose own name chooses the " + FormName(FormOfName(longPath)) +
           " form: name the table " + leaf;
}

}  // namespace strtable
