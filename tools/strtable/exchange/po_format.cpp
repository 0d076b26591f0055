#include "exchange/po_format.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gettext-po.h>

namespace strtable {

namespace {

bool MakeInTemporaryDirectory(std::string* pPath) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/strtable-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0) return false;
    close(fd);
    *pPath = pattern;
    return true;
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

ScratchMaker g_makeScratch = MakeInTemporaryDirectory;
ScratchRemover g_removeScratch = RemoveFile;

// One scratch file for the length of one read or write.
class ScratchFile {
public:
    ScratchFile() {
        if (!g_makeScratch(&m_path)) m_path.clear();
    }
    ~ScratchFile() {
        if (!m_path.empty()) g_removeScratch(m_path);
    }
    const std::string& Path() const { return m_path; }
    bool Write(const std::string& bytes) const {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        return !m_path.empty() && !out.fail();
    }
    bool Read(std::string* pBytes) const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        *pBytes = text.str();
        return !m_path.empty() && !in.bad();
    }

private:
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::string m_path;
};

// The library's handlers take no context: a read or write collects into this one.
thread_local Problems* t_pLibraryProblems = nullptr;

void Collect(int severity, const char* filename, size_t line, const char* text) {
    if (severity == PO_SEVERITY_WARNING || t_pLibraryProblems == nullptr) return;
    std::string reason = text != nullptr ? text : "";
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    t_pLibraryProblems->push_back({filename != nullptr && line != static_cast<size_t>(-1) ? line : 0, reason});
}

void OnProblem(int severity, po_message_t, const char* filename, size_t line, size_t, int, const char* text) {
    Collect(severity, filename, line, text);
}

void OnProblemPair(int severity, po_message_t, const char* filename, size_t line, size_t, int, const char* text,
                   po_message_t, const char*, size_t, size_t, int, const char*) {
    Collect(severity, filename, line, text);
}

const struct po_xerror_handler kHandler = {OnProblem, OnProblemPair};

// Collects the library's problems for as long as it lives.
class LibraryProblems {
public:
    explicit LibraryProblems(Problems* pProblems) { t_pLibraryProblems = pProblems; }
    ~LibraryProblems() { t_pLibraryProblems = nullptr; }
};

class PoFile {
public:
    explicit PoFile(po_file_t file) : m_file(file) {}
    ~PoFile() {
        if (m_file != nullptr) po_file_free(m_file);
    }
    po_file_t Get() const { return m_file; }

private:
    PoFile(const PoFile&) = delete;
    PoFile& operator=(const PoFile&) = delete;
    po_file_t m_file;
};

class MessageIterator {
public:
    explicit MessageIterator(po_file_t file) : m_iterator(po_message_iterator(file, nullptr)) {}
    ~MessageIterator() { po_message_iterator_free(m_iterator); }
    po_message_iterator_t Get() const { return m_iterator; }

private:
    MessageIterator(const MessageIterator&) = delete;
    MessageIterator& operator=(const MessageIterator&) = delete;
    po_message_iterator_t m_iterator;
};

// Header values are one line each.
std::string OneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return out;
}

std::string HeaderText(const std::string& tableName) {
    return "Project-Id-Version: " + OneLine(tableName) +
           "\n"
           "PO-Revision-Date: \n"
           "Last-Translator: \n"
           "Language-Team: \n"
           "Language: \n"
           "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=UTF-8\n"
           "Content-Transfer-Encoding: 8bit\n";
}

void AddMessage(po_message_iterator_t iterator, const char* context, const std::string& id, const std::string& text,
                const std::string& comments) {
    po_message_t message = po_message_create();
    if (context != nullptr) po_message_set_msgctxt(message, context);
    po_message_set_msgid(message, id.c_str());
    po_message_set_msgstr(message, text.c_str());
    if (!comments.empty()) po_message_set_extracted_comments(message, comments.c_str());
    po_message_insert(iterator, message);
}

// The line of each entry's msgid keyword, in file order: the library keeps no lines of its own for
// an entry, and names that line in its own messages. Comments (obsolete entries among them) and
// strings are skipped; the syntax is the library's to check.
std::vector<size_t> MsgidLines(const std::string& text) {
    std::vector<size_t> lines;
    size_t line = 1;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i)
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
            if (i < text.size() && text[i] == '"') ++i;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            const size_t start = i;
            while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z') ||
                                       text[i] == '_'))
                ++i;
            if (text.compare(start, i - start, "msgid") == 0) lines.push_back(line);
        } else {
            ++i;
        }
    }
    return lines;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Empty when the header declares UTF-8 (or ASCII, or a template's placeholder); otherwise why not.
std::string CharsetProblem(const char* header) {
    char* pField = po_header_field(header, "Content-Type");
    const std::string contentType = pField != nullptr ? pField : "";
    std::free(pField);
    const std::string lower = Lower(contentType);
    const size_t at = lower.find("charset=");
    if (at == std::string::npos) return std::string();
    const std::string charset = lower.substr(at + 8, lower.find_first_of("; \t", at + 8) - (at + 8));
    if (charset == "utf-8" || charset == "utf8" || charset == "ascii" || charset == "us-ascii" || charset == "charset")
        return std::string();
    return "the header declares charset " + contentType.substr(at + 8, charset.size()) +
           "; only UTF-8 is read (msgconv --to-code=UTF-8 converts it)";
}

}  // namespace

void UseScratchFiles(ScratchMaker make, ScratchRemover remove) {
    g_makeScratch = make;
    g_removeScratch = remove;
}

bool WritePo(const Strings& strings, const Strings* pReference, const std::string& tableName, std::string* pOut,
             Problems* pProblems) {
    const size_t count = pReference != nullptr && pReference->size() > strings.size() ? pReference->size() : strings.size();
    PoFile file(po_file_create());
    {
        MessageIterator iterator(file.Get());
        AddMessage(iterator.Get(), nullptr, "", HeaderText(tableName), "");
        for (size_t i = 0; i < count; ++i) {
            std::string text, source, reason;
            if (i < strings.size() && !ExchangeUtf8(strings[i], &text, &reason)) {
                pProblems->push_back({0, "string " + std::to_string(i) + " " + reason});
                continue;
            }
            const bool referenced = pReference != nullptr && i < pReference->size();
            if (referenced && !ExchangeUtf8((*pReference)[i], &source, &reason)) {
                pProblems->push_back({0, "reference string " + std::to_string(i) + " " + reason});
                continue;
            }
            if (!referenced) source = text;
            AddMessage(iterator.Get(), std::to_string(i).c_str(), source, text == source ? "" : text,
                       pReference != nullptr && !referenced ? "not in the reference table\n" : "");
        }
    }
    if (!pProblems->empty()) return false;
    ScratchFile scratch;
    if (scratch.Path().empty()) {
        pProblems->push_back({0, "could not create a temporary file"});
        return false;
    }
    {
        LibraryProblems collecting(pProblems);
        po_file_write(file.Get(), scratch.Path().c_str(), &kHandler);
    }
    if (pProblems->empty() && !scratch.Read(pOut)) pProblems->push_back({0, "could not write a temporary file"});
    return pProblems->empty();
}

bool ReadPo(const std::string& bytes, bool refuseFuzzy, Strings* pStrings, Problems* pProblems, Problems* pNotes) {
    ScratchFile scratch;
    if (!scratch.Write(bytes)) {
        pProblems->push_back({0, "could not create a temporary file"});
        return false;
    }
    Problems syntax;
    po_file_t read;
    {
        LibraryProblems collecting(&syntax);
        read = po_file_read(scratch.Path().c_str(), &kHandler);
    }
    PoFile file(read);
    if (!syntax.empty() || file.Get() == nullptr) {
        if (syntax.empty()) syntax.push_back({0, "could not be read as a PO file"});
        pProblems->insert(pProblems->end(), syntax.begin(), syntax.end());
        return false;
    }
    const char* const* domains = po_file_domains(file.Get());
    if (domains != nullptr && domains[0] != nullptr && domains[1] != nullptr) {
        pProblems->push_back({0, "holds more than one domain; a table is one list of strings"});
        return false;
    }

    const std::vector<size_t> lines = MsgidLines(bytes);
    IndexedStrings indexed;
    MessageIterator iterator(file.Get());
    size_t entry = 0;
    for (po_message_t message; (message = po_next_message(iterator.Get())) != nullptr;) {
        if (po_message_is_obsolete(message)) continue;
        const size_t line = entry < lines.size() ? lines[entry] : 0;
        ++entry;
        const char* context = po_message_msgctxt(message);
        const std::string id = po_message_msgid(message);
        if (context == nullptr && id.empty()) {
            const std::string problem = CharsetProblem(po_message_msgstr(message));
            if (!problem.empty()) pProblems->push_back({line, problem});
            continue;
        }
        if (po_message_msgid_plural(message) != nullptr) {
            pProblems->push_back({line, "a plural entry; a table holds one string an index"});
            continue;
        }
        if (context == nullptr) {
            pProblems->push_back({line, "an entry without msgctxt, which holds the string's index"});
            continue;
        }
        const std::string where = "index " + std::string(context) + ": ";
        const std::string translation = po_message_msgstr(message);
        if (po_message_is_fuzzy(message)) {
            if (refuseFuzzy) {
                pProblems->push_back({line, where + "marked fuzzy (a translation to check)"});
                continue;
            }
            pNotes->push_back({line, where + "marked fuzzy; its " +
                                         (translation.empty() ? "msgid" : "msgstr") + " is taken as it is"});
        }
        Units text;
        const std::string problem = TableTextProblem(translation.empty() ? id : translation, &text);
        if (!problem.empty()) {
            pProblems->push_back({line, where + "the " + (translation.empty() ? "msgid" : "msgstr") + " " + problem});
            continue;
        }
        indexed.Add(context, line, text, pProblems);
    }
    if (!pProblems->empty()) return false;
    return indexed.Finish(pStrings, pProblems);
}

bool PoBuilt() { return true; }

}  // namespace strtable
