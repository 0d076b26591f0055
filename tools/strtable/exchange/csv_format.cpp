#include "exchange/csv_format.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <csv.h>

#include "text/utf.h"
#include "text/words.h"

namespace strtable {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsBlank(SLWCHAR c) { return c == ' ' || c == '\t'; }

// A comma, quote or line break anywhere, or a space at either end (which a reader may trim).
bool NeedsQuotes(UnitsView field) {
    if (field.empty()) return false;
    if (IsBlank(field.front()) || IsBlank(field.back())) return true;
    for (const SLWCHAR c : field)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

// Quoted only where the field needs it, as RFC 4180 asks; libcsv doubles the quotes. The text
// holds no lone surrogate.
void AppendField(UnitsView text, std::string* pOut) {
    if (!NeedsQuotes(text)) {
        AppendUtf8(text, pOut);
        return;
    }
    const std::string field = UnitsToUtf8(text);
    const size_t size = csv_write(nullptr, 0, field.data(), field.size());
    std::string quoted(size, '\0');
    csv_write(&quoted[0], quoted.size(), field.data(), field.size());
    *pOut += quoted;
}

// What libcsv's callbacks see, fed in large blocks. Records are taken as they end, so that only
// the one being read is held; lines are counted from the line feeds that end records and those
// inside fields.
struct Reading {
    Problems* pProblems;
    std::vector<std::string> fields;  // of the record being read, reused
    size_t fieldCount = 0;
    size_t line = 1;         // of the text libcsv has passed
    size_t recordStart = 1;  // where the record being read starts
    size_t records = 0;      // ended so far, the header among them
    // Columns, from the header row; kNone where the header names none.
    size_t columns = 0, indexColumn = 0, stringColumn = 0, referenceColumn = 0;
    bool refused = false;    // a problem that ends the reading (the header)
    // Rows of empty fields since the last record that held something: a spreadsheet saves such
    // rows at the end, and those are skipped.
    size_t blankRows = 0, firstBlankRecord = 0, firstBlankLine = 0;
    IndexedStrings indexed;
};

constexpr size_t kNone = static_cast<size_t>(-1);
constexpr size_t kBlock = 1 << 20;

void OnField(void* pField, size_t size, void* pData) {
    Reading& reading = *static_cast<Reading*>(pData);
    if (reading.fieldCount == 0) reading.recordStart = reading.line;
    const char* pText = static_cast<const char*>(pField);
    if (reading.fieldCount == reading.fields.size())
        reading.fields.emplace_back(pText, size);
    else
        reading.fields[reading.fieldCount].assign(pText, size);
    ++reading.fieldCount;
    for (const char* p = pText; (p = static_cast<const char*>(std::memchr(p, '\n', pText + size - p))) != nullptr; ++p)
        ++reading.line;
}

bool IsNamed(const std::string& field, const char* name) {
    std::string lower;
    for (char c : field) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == name;
}

// Where the header names a column; kNone where it names none. A second column of the name is
// ambiguous: which of them holds the strings?
bool FindColumn(Reading& reading, const char* name, bool required, size_t* pColumn) {
    *pColumn = kNone;
    for (size_t c = 0; c < reading.fieldCount; ++c) {
        if (!IsNamed(reading.fields[c], name)) continue;
        if (*pColumn != kNone) {
            reading.pProblems->push_back({reading.recordStart, "the header row names two " + std::string(name) +
                                                                   " columns (" + std::to_string(*pColumn + 1) +
                                                                   " and " + std::to_string(c + 1) +
                                                                   "): which one to read is ambiguous"});
            return false;
        }
        *pColumn = c;
    }
    if (*pColumn == kNone && required) {
        bool semicolons = false;
        for (size_t c = 0; c < reading.fieldCount; ++c)
            semicolons = semicolons || reading.fields[c].find(';') != std::string::npos;
        reading.pProblems->push_back(
            {reading.recordStart,
             semicolons ? "the header row is separated by semicolons (as spreadsheets save CSV where the decimal "
                          "mark is a comma), and this CSV is read separated by commas: save it with the field "
                          "delimiter , (LibreOffice: Save As, Text CSV, Edit filter settings), or convert it with "
                          "python3 -c 'import csv,sys; csv.writer(sys.stdout).writerows(csv.reader(sys.stdin, "
                          "delimiter=\";\"))' < IN.csv > OUT.csv"
                        : "the header row names no " + std::string(name) + " column (it should start index,string)"});
        return false;
    }
    return true;
}

void TakeHeader(Reading& reading) {
    reading.columns = reading.fieldCount;
    reading.refused = !FindColumn(reading, "index", true, &reading.indexColumn) ||
                      !FindColumn(reading, "string", true, &reading.stringColumn) ||
                      !FindColumn(reading, "reference", false, &reading.referenceColumn);
}

void TakeRecord(Reading& reading) {
    const std::string where = "record " + std::to_string(reading.records) + ": ";
    if (reading.fieldCount != reading.columns) {
        reading.pProblems->push_back({reading.recordStart, where + Counted(reading.fieldCount, "field", "fields") +
                                                               " where the header has " +
                                                               std::to_string(reading.columns)});
        return;
    }
    // An empty string beside a reference is one not yet translated, as a PO file's empty msgstr.
    const std::string& string = reading.fields[reading.stringColumn];
    const bool fromReference = string.empty() && reading.referenceColumn != kNone &&
                               !reading.fields[reading.referenceColumn].empty();
    Units text;
    const std::string problem = TableTextProblem(fromReference ? reading.fields[reading.referenceColumn] : string, &text);
    if (!problem.empty()) {
        reading.pProblems->push_back({reading.recordStart, where + (fromReference ? "the reference " : "the string ") + problem});
        return;
    }
    Problems indexProblems;
    if (!reading.indexed.Add(reading.fields[reading.indexColumn], reading.recordStart, text, &indexProblems))
        reading.pProblems->push_back({reading.recordStart, where + indexProblems[0].reason});
}

bool IsBlank(const Reading& reading) {
    for (size_t c = 0; c < reading.fieldCount; ++c)
        if (!reading.fields[c].empty()) return false;
    return true;
}

// Called for every line end outside a field: blank lines make no record.
void OnRecordEnd(int terminator, void* pData) {
    Reading& reading = *static_cast<Reading*>(pData);
    if (reading.fieldCount > 0 && !reading.refused) {
        ++reading.records;
        if (reading.records == 1) {
            TakeHeader(reading);
        } else if (IsBlank(reading)) {
            if (reading.blankRows++ == 0) {
                reading.firstBlankRecord = reading.records;
                reading.firstBlankLine = reading.recordStart;
            }
        } else {
            if (reading.blankRows > 0)
                reading.pProblems->push_back({reading.firstBlankLine,
                                              "record " + std::to_string(reading.firstBlankRecord) + ": " +
                                                  Counted(reading.blankRows, "empty row", "empty rows") +
                                                  " before other records (only those at the end are skipped)"});
            reading.blankRows = 0;
            TakeRecord(reading);
        }
    }
    reading.fieldCount = 0;
    if (terminator == CSV_LF) reading.recordStart = ++reading.line;
}

// Spaces around an unquoted field are part of it (RFC 4180), not trimmed as libcsv would.
int NoSpaces(unsigned char) { return 0; }

size_t LineAt(const std::string& bytes, size_t end) {
    return 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

bool ParseRecords(const std::string& bytes, Reading* pReading, Problems* pProblems) {
    struct csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) {
        pProblems->push_back({0, "out of memory"});
        return false;
    }
    csv_set_space_func(&parser, NoSpaces);
    size_t start = bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    bool parsed = true;
    while (parsed && start < bytes.size() && !pReading->refused) {
        const size_t size = std::min(kBlock, bytes.size() - start);
        ShowExchangeProgress(start, bytes.size(), "bytes read");
        const size_t done = csv_parse(&parser, bytes.data() + start, size, OnField, OnRecordEnd, pReading);
        parsed = done == size;
        start += done;
    }
    if (!parsed) {
        pProblems->push_back({LineAt(bytes, start), csv_error(&parser) == CSV_EPARSE
                                                        ? "not valid CSV: a quote inside an unquoted field, or text "
                                                          "after a closing quote"
                                                        : "out of memory"});
    } else if (!pReading->refused && csv_fini(&parser, OnField, OnRecordEnd, pReading) != 0) {
        pProblems->push_back({pReading->recordStart, "not valid CSV: a quoted field is never closed"});
        parsed = false;
    }
    csv_free(&parser);
    return parsed && !pReading->refused;
}

// Text handed on in pieces of about this size.
constexpr size_t kOutputPiece = 1 << 20;

}  // namespace

bool WriteCsv(const Views& strings, const Views* pReference, bool byteOrderMark, const TextSink& sink,
              Problems* pProblems) {
    if (!AllExchangeUtf8(strings, pReference, pProblems)) return false;
    std::string out = byteOrderMark ? kByteOrderMark : "";
    out.reserve(kOutputPiece + (1 << 16));
    out += pReference != nullptr ? "index,string,reference\r\n" : "index,string\r\n";
    // Rows run to the longer of the two, as a PO file's entries do; a string the table lacks is empty.
    const size_t count = pReference != nullptr && pReference->size() > strings.size() ? pReference->size() : strings.size();
    for (size_t i = 0; i < count; ++i) {
        const UnitsView text = i < strings.size() ? strings[i] : UnitsView();
        const UnitsView reference = pReference != nullptr && i < pReference->size() ? (*pReference)[i] : UnitsView();
        if (i % 4096 == 4095) ShowExchangeProgress(i + 1, count, "strings");
        out += std::to_string(i);
        out += ',';
        AppendField(text, &out);
        if (pReference != nullptr) {
            out += ',';
            AppendField(reference, &out);
        }
        out += "\r\n";
        if (out.size() < kOutputPiece) continue;
        if (!sink(out)) return false;
        out.clear();
    }
    return sink(out);
}

bool ReadCsv(const std::string& bytes, Strings* pStrings, Problems* pProblems) {
    Reading reading;
    reading.pProblems = pProblems;
    if (!ParseRecords(bytes, &reading, pProblems)) return false;
    if (reading.records == 0) {
        pProblems->push_back({0, "no header row (index,string)"});
        return false;
    }
    if (!pProblems->empty()) return false;
    return reading.indexed.Finish(pStrings, pProblems);
}

bool CsvBuilt() { return true; }

}  // namespace strtable
