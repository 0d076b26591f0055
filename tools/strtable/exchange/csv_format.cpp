#include "exchange/csv_format.h"

#include <csv.h>

#include "text/words.h"

namespace strtable {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Quoted only where the field needs it, as RFC 4180 asks; libcsv doubles the quotes.
void AppendField(const std::string& field, std::string* pOut) {
    if (field.find_first_of(",\"\r\n") == std::string::npos && field.find_first_of(" \t") != 0 &&
        (field.empty() || field.find_last_of(" \t") != field.size() - 1)) {
        *pOut += field;
        return;
    }
    const size_t size = csv_write(nullptr, 0, field.data(), field.size());
    std::string quoted(size, '\0');
    csv_write(&quoted[0], quoted.size(), field.data(), field.size());
    *pOut += quoted;
}

struct Record {
    size_t line;                      // where it starts
    std::vector<std::string> fields;
};

// What libcsv's callbacks build, fed one line at a time so that records know their line.
struct Reading {
    std::vector<Record> records;
    Record current{0, {}};
    bool inRecord = false;
    size_t line = 1;        // of the text being fed
    size_t nextStart = 1;   // where a record starting now starts
};

void OnField(void* pField, size_t size, void* pData) {
    Reading& reading = *static_cast<Reading*>(pData);
    if (!reading.inRecord) {
        reading.current = Record{reading.nextStart, {}};
        reading.inRecord = true;
    }
    reading.current.fields.emplace_back(static_cast<const char*>(pField), size);
}

// Called for every line end outside a field: blank lines make no record.
void OnRecordEnd(int terminator, void* pData) {
    Reading& reading = *static_cast<Reading*>(pData);
    if (reading.inRecord) reading.records.push_back(reading.current);
    reading.inRecord = false;
    if (terminator == CSV_LF) reading.nextStart = reading.line + 1;
}

// Spaces around an unquoted field are part of it (RFC 4180), not trimmed as libcsv would.
int NoSpaces(unsigned char) { return 0; }

bool ParseRecords(const std::string& bytes, Reading* pReading, Problems* pProblems) {
    struct csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) {
        pProblems->push_back({0, "out of memory"});
        return false;
    }
    csv_set_space_func(&parser, NoSpaces);
    size_t start = bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    bool parsed = true;
    while (parsed && start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        parsed = csv_parse(&parser, bytes.data() + start, end - start, OnField, OnRecordEnd, pReading) == end - start;
        if (parsed) ++pReading->line;
        start = end;
    }
    if (!parsed) {
        pProblems->push_back({pReading->line, csv_error(&parser) == CSV_EPARSE
                                                  ? "not valid CSV: a quote inside an unquoted field, or text after "
                                                    "a closing quote"
                                                  : "out of memory"});
    } else if (csv_fini(&parser, OnField, OnRecordEnd, pReading) != 0) {
        pProblems->push_back({pReading->nextStart, "not valid CSV: a quoted field is never closed"});
        parsed = false;
    }
    csv_free(&parser);
    return parsed;
}

bool IsNamed(const std::string& field, const char* name) {
    std::string lower;
    for (char c : field) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == name;
}

}  // namespace

bool WriteCsv(const Strings& strings, const Strings* pReference, bool byteOrderMark, std::string* pOut,
              Problems* pProblems) {
    std::string out = byteOrderMark ? kByteOrderMark : "";
    out += pReference != nullptr ? "index,string,reference\r\n" : "index,string\r\n";
    for (size_t i = 0; i < strings.size(); ++i) {
        std::string text, reference, reason;
        if (!ExchangeUtf8(strings[i], &text, &reason)) {
            pProblems->push_back({0, "string " + std::to_string(i) + " " + reason});
            continue;
        }
        if (pReference != nullptr && i < pReference->size() && !ExchangeUtf8((*pReference)[i], &reference, &reason)) {
            pProblems->push_back({0, "reference string " + std::to_string(i) + " " + reason});
            continue;
        }
        out += std::to_string(i) + ",";
        AppendField(text, &out);
        if (pReference != nullptr) {
            out += ",";
            AppendField(reference, &out);
        }
        out += "\r\n";
    }
    if (!pProblems->empty()) return false;
    *pOut = out;
    return true;
}

bool ReadCsv(const std::string& bytes, Strings* pStrings, Problems* pProblems) {
    Reading reading;
    if (!ParseRecords(bytes, &reading, pProblems)) return false;
    if (reading.records.empty()) {
        pProblems->push_back({0, "no header row (index,string)"});
        return false;
    }
    const Record& header = reading.records[0];
    size_t indexColumn = header.fields.size(), stringColumn = header.fields.size();
    for (size_t c = 0; c < header.fields.size(); ++c) {
        if (IsNamed(header.fields[c], "index") && indexColumn == header.fields.size()) indexColumn = c;
        if (IsNamed(header.fields[c], "string") && stringColumn == header.fields.size()) stringColumn = c;
    }
    if (indexColumn == header.fields.size() || stringColumn == header.fields.size()) {
        pProblems->push_back({header.line, "the header row names no " +
                                               std::string(indexColumn == header.fields.size() ? "index" : "string") +
                                               " column (it should start index,string)"});
        return false;
    }
    IndexedStrings indexed;
    for (size_t r = 1; r < reading.records.size(); ++r) {
        const Record& record = reading.records[r];
        const std::string where = "record " + std::to_string(r + 1) + ": ";
        if (record.fields.size() != header.fields.size()) {
            pProblems->push_back({record.line, where + Counted(record.fields.size(), "field", "fields") + " where the header has " +
                                                   std::to_string(header.fields.size())});
            continue;
        }
        Units text;
        const std::string problem = TableTextProblem(record.fields[stringColumn], &text);
        if (!problem.empty()) {
            pProblems->push_back({record.line, where + "the string " + problem});
            continue;
        }
        Problems indexProblems;
        if (!indexed.Add(record.fields[indexColumn], record.line, text, &indexProblems))
            pProblems->push_back({record.line, where + indexProblems[0].reason});
    }
    if (!pProblems->empty()) return false;
    return indexed.Finish(pStrings, pProblems);
}

bool CsvBuilt() { return true; }

}  // namespace strtable
