#include "table/table.h"

#include <filesystem>
#include <new>

#include "report/report.h"
#include "system/system.h"
#include "table/diagnosis.h"
#include "table/file_bytes.h"
#include "table/names.h"
#include "table/spool.h"
#include "table/table_saver.h"

namespace strtable {

namespace fs = std::filesystem;

namespace {

// Any non-zero value: Save returns it on success.
constexpr uint32_t kParam = 1;

// Pipes, devices and sockets have no size to read at once: the library reads regular files.
bool NeedsSpool(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(fs::u8path(path), error);
    return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}


// Standard input holds one table; a second - would read what is left of it, nothing.
bool TakeStandardInput(std::string* pReason) {
    static bool s_taken = false;
    if (s_taken) {
        *pReason = "standard input is read already: - names one table only";
        return false;
    }
    s_taken = true;
    return true;
}

}  // namespace

Table::Table() = default;

// The tool ends right after its command, so a big table is left to the process's exit, which
// frees it at once; freeing a million strings one by one takes a third of a read's time. What
// holds the strings stays reachable from here.
constexpr uint32_t kLeftToExitFrom = 100000;
struct LeftToExit {
    CStringLoader* pLoader;
    CStringList* pMade;
};
LeftToExit g_leftToExit[4];

Table::~Table() {
    if (m_strings.size() >= kLeftToExitFrom) {
        for (LeftToExit& slot : g_leftToExit) {
            if (slot.pLoader != nullptr || slot.pMade != nullptr) continue;
            slot = LeftToExit{m_pLoader, m_pMade};
            return;
        }
    }
    CStringLoader::DestroyStringLoader(&m_pLoader);
    delete m_pMade;
}

const CFixedString* Table::Made(UnitsView text) {
    CFixedString* pElement = new (std::nothrow) CFixedString(text.data(), static_cast<uint32_t>(text.size()));
    if (pElement != nullptr && pElement->m_pString == nullptr) {
        delete pElement;
        return nullptr;
    }
    if (pElement != nullptr && !m_pMade->Insert(pElement, POSITION_END)) {
        delete pElement;
        return nullptr;
    }
    return pElement;
}

namespace {

std::string EditorReason(long holder) {
    return holder > 0 ? "another strtable (pid " + std::to_string(holder) + ") is editing it"
                      : "another strtable is editing it";
}

void SayWaiting(const std::string& name, long holder) {
    if (ErrorIsTerminal()) ReportError("waiting for " + name, EditorReason(holder));
}

}  // namespace

bool Table::Lock(std::unique_ptr<TableLock>* pLock, std::string* pReason) const {
    pLock->reset(new TableLock(m_path, SayWaiting, m_name));
    if (!(*pLock)->TimedOut()) return true;
    *pReason = EditorReason((*pLock)->Holder());
    if (EditWaitSeconds() > 0) *pReason += " (waited " + std::to_string(EditWaitSeconds()) + " s; see --wait)";
    pLock->reset();
    return false;
}

bool Table::Open(const std::string& name, bool load, bool anyForm, bool lock, std::string* pReason) {
    m_name = name;
    NoteSubject(name);
    Units units;
    if (name != "-") {
        if (!NameToUnits(name, &units, pReason)) return false;
        *pReason = NameProblem(units);
        if (!pReason->empty()) return false;
        m_path = NativePath(units);
        *pReason = ShortNameProblem(m_path);
        if (!pReason->empty()) return false;
        m_form = FormOfName(name);
        if (lock && !NeedsSpool(m_path) && !Lock(&m_pLock, pReason)) return false;
    }
    if (name == "-" || (load && (anyForm || NeedsSpool(m_path)))) {
        // Standard input or output, or a pipe: a temporary file stands for it.
        m_pSpool.reset(new Spool());
        bool ok = false;
        if (!load)
            ok = m_pSpool->ForOutput(m_form, pReason);
        else if (name == "-")
            ok = TakeStandardInput(pReason) && m_pSpool->FromStream(stdin, pReason);
        else
            ok = m_pSpool->FromPath(m_path, pReason);
        if (!ok) return false;
        m_path = m_pSpool->Path();
        m_form = m_pSpool->SpoolForm();
        Utf8ToUnits(m_path, &units);
    }
    m_units = units;
    m_pLoader = CStringLoader::CreateStringLoader(units.c_str());
    m_pMade = new (std::nothrow) CStringList();
    if (m_pLoader == nullptr || m_pLoader->GetStringList() == nullptr || m_pMade == nullptr ||
        m_pMade->m_pChain == nullptr)
        throw std::bad_alloc();
    if (!load) return true;
    std::error_code error;
    const uintmax_t fileSize = fs::file_size(fs::u8path(m_path), error);
    // The list takes about four times the file: each string's units, its object and its link.
    if (!error) PrepareHeap(static_cast<uint64_t>(fileSize) * 5);
    uint32_t loaded = 0;
    ClearLastError();
    if (m_pSpool) {
        NoDefaultDirectory none;
        loaded = m_pLoader->Load(kParam);
    } else {
        loaded = m_pLoader->Load(kParam);
    }
    if (loaded != 0) {
        const CStringList::Chain* pChain = m_pLoader->GetStringList()->m_pChain;
        try {
            // Room for the few strings an edit adds, so that it needs no second array.
            m_strings.reserve(pChain->size() + pChain->size() / 64 + 16);
            m_strings.assign(pChain->begin(), pChain->end());
        } catch (const std::bad_alloc&) {
            *pReason = "out of memory";
            return false;
        }
        ReturnFreeHeap();
        return true;
    }
    // Every command reports it alike, whatever it makes of a table it cannot read.
    if (LastErrorIsOutOfMemory()) throw std::bad_alloc();
    // The library's own reason, before the tool's calls change it: the file may read well by
    // the time the tool looks (a save was replacing it), or read well only to the tool.
    const std::string cause = LastErrorCause();
    const std::string words = LastErrorWords();
    *pReason = MissingSystemSupportReason();
    if (pReason->empty()) *pReason = cause;
    if (!pReason->empty()) return false;
    const Diagnosis diagnosis = DiagnosePath(m_path, m_form);
    *pReason = diagnosis.problem;
    if (diagnosis.unreadable && !m_pSpool && m_path != name) *pReason += " (looked for " + m_path + ")";
    if (pReason->empty()) *pReason = words.empty() ? "could not be loaded" : "could not be loaded: " + words;
    return false;
}

bool Table::Load(const std::string& name, std::string* pReason) { return Open(name, true, false, false, pReason); }

bool Table::LoadAnyForm(const std::string& name, std::string* pReason) {
    return Open(name, true, true, false, pReason);
}

bool Table::LoadToEdit(const std::string& name, std::string* pReason) {
    return Open(name, true, false, true, pReason);
}

bool Table::Create(const std::string& name, std::string* pReason) { return Open(name, false, false, false, pReason); }

uint32_t Table::Count() const { return static_cast<uint32_t>(m_strings.size()); }

UnitsView Table::TextOf(const CFixedString* pElement) {
    if (pElement == nullptr || pElement->m_pString == nullptr) return UnitsView();
    return UnitsView(pElement->m_pString, pElement->m_nLength);
}

const CFixedString* Table::At(uint32_t index) const { return index < Count() ? m_strings[index] : nullptr; }

Strings Table::Copy() const {
    Strings strings;
    strings.reserve(Count());
    for (const CFixedString* pElement : Elements()) strings.emplace_back(TextOf(pElement));
    return strings;
}

std::vector<UnitsView> Table::Views() const {
    std::vector<UnitsView> views;
    views.reserve(Count());
    for (const CFixedString* pElement : Elements()) views.push_back(TextOf(pElement));
    return views;
}

bool Table::Append(UnitsView text) {
    const CFixedString* pElement = Made(text);
    if (pElement == nullptr) return false;
    try {
        m_strings.push_back(pElement);
    } catch (const std::bad_alloc&) {
        return false;  // the string stays with the others made, unused
    }
    return true;
}

bool Table::Replace(uint32_t index, UnitsView text) {
    const CFixedString* pElement = Made(text);
    if (pElement == nullptr) return false;
    m_strings[index] = pElement;
    return true;
}

bool Table::Insert(uint32_t index, const Strings& texts) {
    std::vector<const CFixedString*> added;
    try {
        added.reserve(texts.size());
        for (const Units& text : texts) {
            const CFixedString* pElement = Made(text);
            if (pElement == nullptr) return false;
            added.push_back(pElement);
        }
        m_strings.insert(index >= Count() ? m_strings.end() : m_strings.begin() + index, added.begin(), added.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Table::Remove(const std::vector<IndexRange>& ranges) {
    // One pass: the strings kept move down over those removed.
    size_t kept = 0, index = 0;
    auto range = ranges.begin();
    for (; index < m_strings.size(); ++index) {
        while (range != ranges.end() && index > range->last) ++range;
        if (range != ranges.end() && index >= range->first) continue;
        m_strings[kept++] = m_strings[index];
    }
    m_strings.resize(kept);
}

bool Table::Save(std::string* pReason) {
    if (Count() == 0) {
        *pReason = "no strings: an empty table cannot be saved";
        return false;
    }
    if (m_pSpool && m_name != "-") {
        *pReason = "not a regular file: a table read from a pipe or device is not written back";
        return false;
    }
    // A save that follows no load of its own (import, convert) still waits for an edit.
    std::unique_ptr<TableLock> pLock;
    if (!m_pSpool && !m_pLock && !Lock(&pLock, pReason)) return false;
    uint32_t saved = 0;
    {
        // No signal ends the process between the library's temporary file and its rename.
        HeldSignals held;
        ClearLastError();
        TableSaver saver(m_units.c_str(), m_strings);
        if (m_pSpool) {
            NoDefaultDirectory none;
            saved = saver.Save(kParam);
        } else {
            saved = saver.Save(kParam);
        }
        if (saved != kParam && !saver.Refusal().empty()) {
            *pReason = saver.Refusal();
            return false;
        }
        if (saved == kParam && !m_pSpool)
            SayOnSignal("strtable: " + m_name + ": the table was saved before the interrupt\n");
        if (saved != kParam) {
            *pReason = SaveFailureReason(m_path);
            return false;
        }
    }
    if (m_pSpool && m_name == "-") return m_pSpool->ToStream(stdout, pReason);
    return true;
}

bool Table::SaveAs(const std::string& name, Form outputForm, std::string* pReason) {
    Table out;
    out.m_form = outputForm;
    if (!out.Create(name, pReason)) return false;
    // The strings stay this table's: the other only lays them out.
    out.m_strings.swap(m_strings);
    const bool bSaved = out.Save(pReason);
    out.m_strings.swap(m_strings);
    return bSaved;
}

}  // namespace strtable
