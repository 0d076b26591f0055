#include "table/table_io.h"

#include "report/report.h"
#include "table/read_back.h"
#include "text/words.h"

namespace strtable {

bool LoadTable(const std::string& name, Strings* pStrings, std::string* pReason) {
    Table table;
    // A failed load returns before the assignment, so the caller's strings stay as they were.
    if (!table.Load(name, pReason)) return false;
    *pStrings = table.Copy();
    return true;
}

bool SaveTable(const std::string& name, Strings* pStrings, std::string* pReason) {
    Table table;
    if (!table.Create(name, pReason)) return false;
    for (Units& s : *pStrings) {
        if (!table.Append(s)) {
            *pReason = "out of memory";
            return false;
        }
        Units().swap(s);
    }
    Strings().swap(*pStrings);
    return table.Save(pReason);
}

bool LoadOrReport(const std::string& name, Strings* pStrings) {
    std::string reason;
    if (LoadTable(name, pStrings, &reason)) return true;
    ReportError(name, reason);
    return false;
}

bool SaveOrReport(const std::string& name, Strings* pStrings) {
    std::string reason;
    if (SaveTable(name, pStrings, &reason)) return true;
    ReportError(name, reason);
    return false;
}

bool LoadOrReport(const std::string& name, Table* pTable) {
    std::string reason;
    if (pTable->Load(name, &reason)) return true;
    ReportError(name, reason);
    return false;
}

bool LoadToEditOrReport(const std::string& name, Table* pTable) {
    std::string reason;
    if (pTable->LoadToEdit(name, &reason)) return true;
    ReportError(name, reason);
    return false;
}

bool SaveOrReport(Table* pTable) {
    std::string reason;
    if (pTable->Save(&reason)) return true;
    ReportError(pTable->Name(), reason);
    return false;
}

bool ReadsBackOrReport(const Table& table, bool force) {
    const ReadBack readBack = CheckReadBack(table.Path(), table.TableForm());
    if (readBack.problem.empty()) return true;
    // Force turns the refusal into a warning and returns true, so the caller goes on to save.
    if (force) {
        ReportError(table.Name(), "warning: " + readBack.problem + "; --force: the save " + readBack.change);
        return true;
    }
    ReportError(table.Name(), "nothing written: " + readBack.problem + ", so the table does not read back as "
                              "stored (saving " + readBack.change + "; --force saves anyway)");
    return false;
}

bool IndexOrReport(const std::string& name, size_t index, size_t count) {
    if (index < count) return true;
    ReportError(name, "no string at index " + std::to_string(index) + " (the table holds " +
                          Counted(count, "string", "strings") + ")");
    return false;
}

}  // namespace strtable
