// The host of the crash test, on the library's public interface alone.
//   crash_saver save TABLE MARKS LOG FIRST LAST   saves versions FIRST..LAST of the table; around
//       each save appends "begin V SIZE" and "done V SIZE" to MARKS (flushed), SIZE being the
//       write log's size at that moment
//   crash_saver overwrite TABLE MARKS LOG FIRST LAST   the same, but each version overwrites the
//       table in place, unflushed: the control that shows the replay catches an unsafe save
//   crash_saver check TABLE   prints the one version the table holds whole, or why it holds none
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "StringLoader.h"
#include "table_versions.h"

namespace {

std::u16string Widen(const char* s) { return std::u16string(s, s + std::strlen(s)); }

bool SaveVersion(const std::u16string& table, uint32_t version) {
    CStringList list;
    for (uint32_t i = 0; i < crash::CountVersionStrings(version); ++i) {
        list.Insert(new CFixedString(crash::ComposeVersionString(version, i).c_str()), POSITION_END);
    }
    CStringLoader* loader = CStringLoader::CreateStringLoader(table.c_str());
    if (loader == nullptr) return false;
    loader->SetStringList(&list);
    const bool saved = loader->Save(1) == 1;
    CStringLoader::DestroyStringLoader(&loader);
    return saved;
}

// The table's bytes as a save writes them (the mark, the strings joined by CR LF), written over
// the old ones in place and never flushed.
bool OverwriteVersion(const char* table, uint32_t version) {
    std::u16string text = u"\uFEFF";
    for (uint32_t i = 0; i < crash::CountVersionStrings(version); ++i) {
        if (i > 0) text += u"\r\n";
        text += crash::ComposeVersionString(version, i);
    }
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    // Not truncated first: ext4 would then start writing the data out on close by itself.
    const int fd = open(table, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = pwrite(fd, bytes.data(), bytes.size(), 0) ==
                             static_cast<ssize_t>(bytes.size()) &&
                         ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    return close(fd) == 0 && written;
}

bool AppendMark(int marks, const char* what, uint32_t version, const char* log) {
    struct stat st;
    if (stat(log, &st) != 0) return false;
    const std::string line = std::string(what) + " " + std::to_string(version) + " " +
                             std::to_string(st.st_size) + "\n";
    return write(marks, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
           fsync(marks) == 0;
}

int Save(const char* table, const char* marksPath, const char* log, uint32_t first, uint32_t last,
         bool inPlace) {
    const int marks = open(marksPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (marks < 0) {
        std::perror("crash_saver: marks");
        return 1;
    }
    for (uint32_t version = first; version <= last; ++version) {
        if (!AppendMark(marks, "begin", version, log)) return 1;
        if (!(inPlace ? OverwriteVersion(table, version) : SaveVersion(Widen(table), version))) {
            std::fprintf(stderr, "crash_saver: saving version %u failed\n", version);
            return 1;
        }
        if (!AppendMark(marks, "done", version, log)) return 1;
    }
    close(marks);
    return 0;
}

int Check(const char* table) {
    struct stat st;
    if (stat(table, &st) != 0) {
        std::printf("missing (%s)\n", std::strerror(errno));
        return 1;
    }
    CStringLoader* loader = CStringLoader::CreateStringLoader(Widen(table).c_str());
    if (loader == nullptr || loader->Load(1) == 0 || loader->GetStringCount() == 0) {
        std::printf("unreadable (%lld bytes)\n", static_cast<long long>(st.st_size));
        CStringLoader::DestroyStringLoader(&loader);
        return 1;
    }
    const uint32_t count = loader->GetStringCount();
    const SLWCHAR* first = loader->GetAt(0);
    if (first == nullptr || first[0] != u'v') {
        std::printf("mixed: the first string is no version's\n");
        CStringLoader::DestroyStringLoader(&loader);
        return 1;
    }
    // The first string starts "vVERSION.": that is the version every string must belong to.
    uint32_t version = 0;
    for (const SLWCHAR* p = first + 1; *p >= u'0' && *p <= u'9'; ++p) {
        version = version * 10 + static_cast<uint32_t>(*p - u'0');
    }
    int status = 0;
    if (count != crash::CountVersionStrings(version)) {
        std::printf("truncated or mixed: %u strings, version %u has %u\n", count, version,
                    crash::CountVersionStrings(version));
        status = 1;
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            if (std::u16string(loader->GetAt(i)) != crash::ComposeVersionString(version, i)) {
                std::printf("mixed: string %u is not version %u's\n", i, version);
                status = 1;
                break;
            }
        }
    }
    if (status == 0) std::printf("%u\n", version);
    CStringLoader::DestroyStringLoader(&loader);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && (std::strcmp(argv[1], "save") == 0 || std::strcmp(argv[1], "overwrite") == 0)) {
        return Save(argv[2], argv[3], argv[4], std::strtoul(argv[5], nullptr, 10),
                    std::strtoul(argv[6], nullptr, 10), argv[1][0] == 'o');
    }
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2]);
    std::fprintf(stderr,
                 "usage: crash_saver save|overwrite TABLE MARKS LOG FIRST LAST\n"
                 "       crash_saver check TABLE\n");
    return 2;
}
