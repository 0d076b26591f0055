#include "exchange/po_format.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gettext-po.h>
#include <utf8.h>

#include "text/indices.h"
#include "text/placeholders.h"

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
    // Sized first: a stream's own copy would take a failed allocation for the end of the file.
    bool Read(std::string* pBytes) const {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(m_path, error);
        if (m_path.empty() || error) return false;
        pBytes->resize(static_cast<size_t>(size));
        std::ifstream in(m_path, std::ios::binary);
        in.read(&(*pBytes)[0], static_cast<std::streamsize>(size));
        return in.gcount() == static_cast<std::streamsize>(size) && in.peek() == std::char_traits<char>::eof();
    }

private:
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::string m_path;
};

constexpr size_t kNoLine = static_cast<size_t>(-1);  // a #: location without a line
// Entries the library holds at once while it writes.
constexpr size_t kEntriesAPiece = 4096;
// Small, so that the library's many allocations and frees for one piece stay in the processor's
// caches: a third faster than pieces of 4 MiB.
constexpr uint64_t kPieceBytes = 256 << 10;

// Put before a piece of valid UTF-8 in place of a header that declares UTF-8. The library then
// reads bytes rather than characters, which halves its time (it asks iconv for each character's
// length otherwise) and gives the same tokens: no byte of a UTF-8 sequence of two or more is a
// quote, a backslash or a line end. A piece that is not valid UTF-8 keeps the file's header, so
// that the library names the fault itself.
const char kBytesHeader[] = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=CHARSET\\n\"\n\n";
constexpr size_t kBytesHeaderLines = 3;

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

void AddMessage(po_message_iterator_t iterator, const std::string& context, const std::string& id,
                const std::string& text, const std::string& comments, const std::string& tableName, size_t index,
                bool formatted) {
    po_message_t message = po_message_create();
    if (!context.empty()) po_message_set_msgctxt(message, context.c_str());
    po_message_add_filepos(message, tableName.c_str(), index);
    po_message_set_msgid(message, id.c_str());
    po_message_set_msgstr(message, text.c_str());
    if (!comments.empty()) po_message_set_extracted_comments(message, comments.c_str());
    if (formatted) po_message_set_format(message, "c-format", 1);
    po_message_insert(iterator, message);
}

void AddHeader(po_message_iterator_t iterator, const std::string& tableName) {
    po_message_t message = po_message_create();
    po_message_set_msgid(message, "");
    po_message_set_msgstr(message, HeaderText(tableName).c_str());
    po_message_insert(iterator, message);
}

// The contexts that tell equal sources apart: the first of them has none, the second "copy 2",
// and so on. Only sources that come more than once are counted by text; the rest by a hash.
class Copies {
public:
    explicit Copies(const std::vector<UnitsView>& sources) {
        std::vector<size_t> hashes;
        hashes.reserve(sources.size());
        for (UnitsView source : sources) hashes.push_back(std::hash<UnitsView>()(source));
        std::sort(hashes.begin(), hashes.end());
        for (size_t i = 1; i < hashes.size(); ++i)
            if (hashes[i] == hashes[i - 1]) m_repeated.insert(hashes[i]);
    }
    std::string Context(UnitsView source) {
        if (m_repeated.count(std::hash<UnitsView>()(source)) == 0) return std::string();
        const size_t copy = ++m_seen[Units(source)];
        return copy == 1 ? std::string() : "copy " + std::to_string(copy);
    }

private:
    std::unordered_set<size_t> m_repeated;
    std::unordered_map<Units, size_t> m_seen;
};

// What one pass over a PO file finds before the library reads it: the line of each entry's
// msgid keyword, in file order (the library keeps no lines of its own for an entry, and names
// that line in its own messages), and where the file may be cut into pieces of whole entries,
// for the library to read one at a time. Comments (obsolete entries among them) and strings
// are skipped; the syntax is the library's to check. Fed in blocks, as the file is read.
class PoScan {
public:
    struct Piece {
        uint64_t start;  // byte offset
        size_t line;     // of that byte
    };

    explicit PoScan(uint64_t pieceBytes) : m_pieceBytes(pieceBytes) { m_pieces.push_back({0, 1}); }

    void Feed(const char* pText, size_t size) {
        for (size_t i = 0; i < size; ++i, ++m_offset) {
            const char c = pText[i];
            if (c == '\n') {
                EndLine();
                continue;
            }
            if (m_kind == Kind::Blank && c != ' ' && c != '\t' && c != '\r') StartLine(c);
            switch (m_state) {
                case State::Comment: break;
                case State::String:
                    if (c == '\\') m_state = State::Escape;
                    else if (c == '"') m_state = State::Between;
                    break;
                case State::Escape: m_state = State::String; break;
                case State::Word:
                case State::Between:
                    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
                        m_state = State::Word;
                        if (m_word.size() < kLongestWord) m_word += c;
                        break;
                    }
                    EndWord();
                    m_state = c == '#' ? State::Comment : c == '"' ? State::String : State::Between;
                    break;
            }
        }
    }
    const std::vector<size_t>& Lines() {
        EndWord();
        return m_lines;
    }
    // The first starts the file (and holds the header entry alone, where there is one).
    const std::vector<Piece>& Pieces() const { return m_pieces; }

private:
    enum class State { Between, Comment, String, Escape, Word };
    // What a line holds, by its start: a msgstr (or its continued string) ends an entry, and a
    // blank line after one, followed by a comment or a keyword, lies between two entries.
    enum class Kind { Blank, Msgstr, Other };
    static constexpr size_t kLongestWord = 16;

    void StartLine(char c) {
        m_kind = c == '"' && m_last == Kind::Msgstr ? Kind::Msgstr : Kind::Other;
        m_firstWord = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (m_cut != 0 && (c == '#' || (c >= 'a' && c <= 'z'))) m_pieces.push_back({m_cut, m_cutLine});
        m_cut = 0;
    }
    void EndWord() {
        if (m_state != State::Word) return;
        if (m_word == "msgid") m_lines.push_back(m_line);
        if (m_firstWord && m_word.compare(0, 6, "msgstr") == 0) m_kind = Kind::Msgstr;
        m_firstWord = false;
        m_word.clear();
        m_state = State::Between;
    }
    void EndLine() {
        EndWord();
        m_state = State::Between;
        ++m_line;
        const bool pieceFull = m_pieces.size() == 1 || m_offset + 1 - m_pieces.back().start >= m_pieceBytes;
        if (m_kind == Kind::Blank && m_last == Kind::Msgstr && m_cut == 0 && pieceFull) {
            m_cut = m_offset + 1;
            m_cutLine = m_line;
        }
        if (m_kind != Kind::Blank) m_last = m_kind;
        m_kind = Kind::Blank;
    }

    uint64_t m_pieceBytes;
    State m_state = State::Between;
    Kind m_kind = Kind::Blank;
    Kind m_last = Kind::Other;
    bool m_firstWord = false;  // the word being read starts its line
    std::string m_word;
    size_t m_line = 1;
    uint64_t m_offset = 0;
    uint64_t m_cut = 0;  // where a blank line after a msgstr ends, until the next line shows more
    size_t m_cutLine = 0;
    std::vector<size_t> m_lines;
    std::vector<Piece> m_pieces;
};

// The scan of the file at path and, where its first bytes show it is no UTF-8 text, why not;
// false when it cannot be read.
bool ScanPoFile(const std::string& path, PoScan* pScan, std::string* pCharsetProblem) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    bool first = true;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const size_t got = static_cast<size_t>(in.gcount());
        if (first) *pCharsetProblem = InputCharsetProblem(std::string(block.data(), got < 6 ? got : 6));
        first = false;
        pScan->Feed(block.data(), got);
    }
    return !in.bad();
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Every charset= of the header, wherever it stands (libgettextpo takes the first, even outside
// Content-Type), each as written.
std::vector<std::string> DeclaredCharsets(const char* header) {
    const std::string text = header;
    const std::string lower = Lower(text);
    std::vector<std::string> charsets;
    for (size_t at = lower.find("charset="); at != std::string::npos; at = lower.find("charset=", at + 8))
        charsets.push_back(text.substr(at + 8, text.find_first_of("; \t\n\"", at + 8) - (at + 8)));
    return charsets;
}

bool IsUtf8Name(const std::string& lower) { return lower == "utf-8" || lower == "utf8"; }

// Whether the header declares UTF-8 and nothing else.
bool DeclaresUtf8(const char* header) {
    const std::vector<std::string> charsets = DeclaredCharsets(header);
    return !charsets.empty() && IsUtf8Name(Lower(charsets[0])) &&
           std::all_of(charsets.begin(), charsets.end(),
                       [&](const std::string& charset) { return Lower(charset) == Lower(charsets[0]); });
}

// Empty when the header declares UTF-8 (or ASCII, or a template's placeholder) alone; otherwise
// why not.
std::string CharsetProblem(const char* header) {
    const std::vector<std::string> charsets = DeclaredCharsets(header);
    for (const std::string& charset : charsets)
        if (Lower(charset) != Lower(charsets[0]))
            return "the header names charset " + charsets[0] + " and charset " + charset +
                   "; which one the file is in is unclear (keep only Content-Type's)";
    const std::string lower = charsets.empty() ? std::string() : Lower(charsets[0]);
    if (lower.empty() || IsUtf8Name(lower) || lower == "ascii" || lower == "us-ascii" || lower == "charset")
        return std::string();
    return "the header declares charset " + charsets[0] + "; only UTF-8 is read (msgconv --to-code=UTF-8 converts it)";
}

// What reading the entries builds, and the buffers each entry reuses.
struct Taking {
    Fuzzy fuzzy;
    IndexedStrings indexed;
    Problems* pProblems;
    Problems* pNotes;
    std::string utf8;
    std::string reason;
    Units text;
    std::vector<size_t> locations;
};

// The lines of the entry's #: locations into t.locations; false when it has none, or one
// without a line.
bool TakeLocations(po_message_t message, Taking* pTaking) {
    std::vector<size_t>& locations = pTaking->locations;
    locations.clear();
    for (po_filepos_t position; (position = po_message_filepos(message, static_cast<int>(locations.size()))) != nullptr;)
        locations.push_back(po_filepos_start_line(position));
    return !locations.empty() && std::count(locations.begin(), locations.end(), kNoLine) == 0;
}

// One entry of the file, at the line of its msgid.
void TakeMessage(po_message_t message, size_t line, Taking* pTaking) {
    Taking& t = *pTaking;
    const char* context = po_message_msgctxt(message);
    const char* id = po_message_msgid(message);
    if (context == nullptr && *id == '\0') {
        const std::string problem = CharsetProblem(po_message_msgstr(message));
        if (!problem.empty()) t.pProblems->push_back({line, problem});
        return;
    }
    if (po_message_msgid_plural(message) != nullptr) {
        t.pProblems->push_back({line, "a plural entry; a table holds one string an index"});
        return;
    }
    // The #: locations say where the string lies (several where a tool merged entries of one
    // msgid); earlier strtables wrote the index as msgctxt too, which then decides.
    uint32_t index = 0;
    const bool indexed = context != nullptr && (t.utf8.assign(context), ParseIndex(t.utf8, &index, &t.reason));
    const bool located = !indexed && TakeLocations(message, &t);
    if (!indexed && !located && context == nullptr) {
        t.pProblems->push_back({line, "an entry without a #: location, which holds the string's index"});
        return;
    }
    const auto where = [&] {
        return "index " + (indexed || !located ? std::string(context) : std::to_string(t.locations[0])) + ": ";
    };
    const char* translation = po_message_msgstr(message);
    bool untranslated = *translation == '\0';
    if (po_message_is_fuzzy(message)) {
        if (t.fuzzy == Fuzzy::Refuse) {
            t.pProblems->push_back({line, where() + "marked fuzzy (a translation to check)"});
            return;
        }
        untranslated = untranslated || t.fuzzy == Fuzzy::Source;
        t.pNotes->push_back({line, where() + "marked fuzzy; its " + (untranslated ? "msgid" : "msgstr") + " is taken"});
    }
    if (!untranslated) {
        const std::vector<Placeholder> mine = FindPlaceholders(translation), theirs = FindPlaceholders(id);
        if (!SameArguments(mine, theirs)) {
            t.pProblems->push_back({line, where() + "the msgstr's placeholders (" + ListPlaceholders(mine) +
                                              ") take other arguments than the msgid's (" + ListPlaceholders(theirs) +
                                              ")"});
            return;
        }
    }
    t.utf8.assign(untranslated ? id : translation);
    const std::string problem = TableTextProblem(t.utf8, &t.text);
    if (!problem.empty()) {
        t.pProblems->push_back({line, where() + "the " + (untranslated ? "msgid" : "msgstr") + " " + problem});
        return;
    }
    if (indexed) {
        t.indexed.Add(index, line, t.text, t.pProblems);
        return;
    }
    if (!located) {
        // Neither an index nor a location: the reason is the index's own.
        t.indexed.Add(std::string(context), line, t.text, t.pProblems);
        return;
    }
    for (size_t location : t.locations) {
        if (location > UINT32_MAX) {
            t.pProblems->push_back({line, "#: location " + std::to_string(location) + " is past the largest index, " +
                                              std::to_string(UINT32_MAX)});
            break;
        }
        t.indexed.Add(static_cast<uint32_t>(location), line, t.text, t.pProblems);
    }
}

}  // namespace

namespace {

OutOfMemoryHandler g_outOfMemory = nullptr;

}  // namespace

void UseOutOfMemoryHandler(OutOfMemoryHandler handler) { g_outOfMemory = handler; }

void UseScratchFiles(ScratchMaker make, ScratchRemover remove) {
    g_makeScratch = make;
    g_removeScratch = remove;
}

bool WritePo(const Views& strings, const Views* pReference, const std::string& tableName, const TextSink& sink,
             Problems* pProblems) {
    if (!AllExchangeUtf8(strings, pReference, pProblems)) return false;
    const size_t count = pReference != nullptr && pReference->size() > strings.size() ? pReference->size() : strings.size();
    const auto sourceAt = [&](size_t i) {
        return pReference != nullptr && i < pReference->size() ? (*pReference)[i] : strings[i];
    };
    Copies copies([&] {
        std::vector<UnitsView> sources;
        sources.reserve(count);
        for (size_t i = 0; i < count; ++i) sources.push_back(sourceAt(i));
        return sources;
    }());
    ScratchFile scratch;
    if (scratch.Path().empty()) {
        pProblems->push_back({0, "could not create a temporary file"});
        return false;
    }
    // The library holds every message of a file: it writes a piece of entries at a time, each
    // piece after the header entry (which only the first passes on), so that it knows the charset.
    std::unique_ptr<PoFile> pFile;
    std::unique_ptr<MessageIterator> pIterator;
    const auto startPiece = [&] {
        pIterator.reset();
        pFile.reset(new PoFile(po_file_create()));
        pIterator.reset(new MessageIterator(pFile->Get()));
        AddHeader(pIterator->Get(), tableName);
    };
    const auto writePiece = [&](bool first) {
        pIterator.reset();
        {
            LibraryProblems collecting(pProblems);
            po_file_write(pFile->Get(), scratch.Path().c_str(), &kHandler);
        }
        std::string piece;
        if (pProblems->empty() && !scratch.Read(&piece)) pProblems->push_back({0, "could not write a temporary file"});
        if (!pProblems->empty()) return false;
        if (!first) piece.erase(0, std::min(piece.size(), piece.find("\n\n") + 1));  // the blank line stays
        return sink(piece);
    };
    startPiece();
    for (size_t i = 0; i < count; ++i) {
        if (i % kEntriesAPiece == 0 && i > 0) {
            if (!writePiece(i == kEntriesAPiece)) return false;
            startPiece();
        }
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
        AddMessage(pIterator->Get(), copies.Context(sourceAt(i)), source, text == source ? "" : text,
                   pReference != nullptr && !referenced ? "not in the reference table\n" : "", tableName, i,
                   !FindPlaceholders(source).empty());
    }
    return writePiece(count <= kEntriesAPiece);
}

bool ReadPo(const std::string& bytes, Fuzzy fuzzy, Strings* pStrings, Problems* pProblems, Problems* pNotes) {
    ScratchFile scratch;
    if (!scratch.Write(bytes)) {
        pProblems->push_back({0, "could not create a temporary file"});
        return false;
    }
    return ReadPoFile(scratch.Path(), fuzzy, pStrings, pProblems, pNotes);
}

bool ReadPoFile(const std::string& path, Fuzzy fuzzy, Strings* pStrings, Problems* pProblems, Problems* pNotes) {
    PoScan scan(kPieceBytes);
    std::string charsetProblem;
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    if (error || !ScanPoFile(path, &scan, &charsetProblem)) {
        pProblems->push_back({0, "could not be read"});
        return false;
    }
    if (!charsetProblem.empty()) {
        pProblems->push_back({0, charsetProblem});
        return false;
    }
    // The library holds all it reads, comments and all: it reads the file a piece of whole
    // entries at a time, each piece after the header entry, so that it knows the charset.
    const std::vector<size_t>& lines = scan.Lines();
    const std::vector<PoScan::Piece>& pieces = scan.Pieces();
    std::ifstream in(path, std::ios::binary);
    ScratchFile scratch;
    std::string header;
    size_t headerLines = 0;
    bool utf8Header = false;
    Taking taking{fuzzy, IndexedStrings(), pProblems, pNotes, std::string(), std::string(), Units(), {}};
    size_t entry = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        ShowExchangeProgress(pieces[k].start, size, "bytes read");
        const bool prefixed = k > 0 && !header.empty();
        size_t prefixLines = prefixed ? headerLines : 0;
        if (pieces.size() > 1) {
            const uint64_t end = k + 1 < pieces.size() ? pieces[k + 1].start : size;
            std::string bytes(static_cast<size_t>(end - pieces[k].start), '\0');
            in.seekg(static_cast<std::streamoff>(pieces[k].start));
            in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
            const bool asBytes = prefixed && utf8Header && utf8::is_valid(bytes.begin(), bytes.end());
            if (asBytes) prefixLines = kBytesHeaderLines;
            if (!in || !scratch.Write(prefixed ? (asBytes ? kBytesHeader : header) + bytes : bytes)) {
                pProblems->push_back({0, scratch.Path().empty() ? "could not create a temporary file"
                                                                : "could not be read"});
                return false;
            }
            if (k == 0) header.swap(bytes);
        }
        Problems syntax;
        po_file_t read;
        {
            LibraryProblems collecting(&syntax);
            read = po_file_read(pieces.size() > 1 ? scratch.Path().c_str() : path.c_str(), &kHandler);
        }
        PoFile file(read);
        for (Problem& problem : syntax) {
            if (problem.line == 0) continue;
            problem.line = problem.line > prefixLines ? problem.line - prefixLines + pieces[k].line - 1 : 0;
        }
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
        MessageIterator iterator(file.Get());
        size_t taken = 0;
        bool headerOnly = true;
        for (po_message_t message; (message = po_next_message(iterator.Get())) != nullptr;) {
            if (po_message_is_obsolete(message)) continue;
            if (prefixed && taken++ == 0) continue;  // the header again
            const size_t line = entry < lines.size() ? lines[entry] : 0;
            const bool isHeader = entry == 0 && po_message_msgctxt(message) == nullptr && *po_message_msgid(message) == '\0';
            if (isHeader) utf8Header = DeclaresUtf8(po_message_msgstr(message));
            headerOnly = headerOnly && isHeader;
            ++entry;
            TakeMessage(message, line, &taking);
        }
        // The first piece is the first entry: the header, to go before every other piece.
        if (k == 0 && pieces.size() > 1) {
            if (headerOnly && entry == 1)
                headerLines = pieces[1].line - 1;
            else
                header.clear();
        }
    }
    if (!pProblems->empty()) return false;
    return taking.indexed.Finish(pStrings, pProblems);
}

bool PoBuilt() { return true; }

}  // namespace strtable

// libgettextpo calls its allocation failure routine through its own symbol table, so this one
// stands in for it; without a handler it ends the process as the library's would.
extern "C" void libgettextpo_xalloc_die() {
    if (strtable::g_outOfMemory != nullptr) strtable::g_outOfMemory();
    std::fputs("strtable: out of memory\n", stderr);
    std::_Exit(1);
}
