#include "table/table.h"

#include <filesystem>
#include <iterator>
#include <new>

#include "report/report.h"
#include "system/system.h"
#include "table/diagnosis.h"
#include "table/file_bytes.h"
#include "table/names.h"
#include "table/spool.h"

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

CFixedString* NewElement(UnitsView text) {
    CFixedString* pElement = new (std::nothrow) CFixedString(text.data(), static_cast<uint32_t>(text.size()));
    if (pElement != nullptr && pElement->m_pString == nullptr) {
        delete pElement;
        return nullptr;
    }
    return pElement;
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

// The tool reads and edits the loader's own list in place and never asks the loader's GetAt,
// whose remembered positions hold only while a list changes by appending: so an insertion or a
// removal here cannot mislead it.
CStringList& Table::List() const { return *const_cast<CStringList*>(m_pLoader->GetStringList()); }

Table::Table() = default;

// The tool ends right after its command, so a big list is left to the process's exit, which
// frees it at once; freeing a million strings one by one takes a third of a read's time. The
// loaders stay reachable from here.
constexpr uint32_t kLeftToExitFrom = 100000;
CStringLoader* g_leftToExit[4];

Table::~Table() {
    if (m_pLoader != nullptr && m_pLoader->GetStringCount() >= kLeftToExitFrom) {
        for (CStringLoader*& pSlot : g_leftToExit) {
            if (pSlot != nullptr) continue;
            pSlot = m_pLoader;
            return;
        }
    }
    CStringLoader::DestroyStringLoader(&m_pLoader);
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
    m_pLoader = CStringLoader::CreateStringLoader(units.c_str());
    if (m_pLoader == nullptr || m_pLoader->GetStringList() == nullptr || List().m_pChain == nullptr)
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
        ReturnFreeHeap();
        return true;
    }
    // Every command reports it alike, whatever it makes of a table it cannot read.
    if (LastErrorIsOutOfMemory()) throw std::bad_alloc();
    *pReason = MissingSystemSupportReason();
    if (!pReason->empty()) return false;
    const Diagnosis diagnosis = DiagnosePath(m_path, m_form);
    *pReason = diagnosis.problem;
    if (diagnosis.unreadable && !m_pSpool && m_path != name) *pReason += " (looked for " + m_path + ")";
    if (pReason->empty()) *pReason = "could not be loaded";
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

uint32_t Table::Count() const { return List().m_nCount; }

const CStringList::Chain& Table::Elements() const { return *List().m_pChain; }

UnitsView Table::TextOf(const CFixedString* pElement) {
    if (pElement == nullptr || pElement->m_pString == nullptr) return UnitsView();
    return UnitsView(pElement->m_pString, pElement->m_nLength);
}

const CFixedString* Table::At(uint32_t index) const {
    if (index >= Count()) return nullptr;
    return *std::next(Elements().begin(), index);
}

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
    CFixedString* pElement = NewElement(text);
    if (pElement == nullptr) return false;
    try {
        List().m_pChain->push_back(pElement);
    } catch (const std::bad_alloc&) {
        delete pElement;
        return false;
    }
    ++List().m_nCount;
    return true;
}

bool Table::Replace(uint32_t index, UnitsView text) {
    CFixedString* pElement = NewElement(text);
    if (pElement == nullptr) return false;
    CFixedString*& slot = *std::next(List().m_pChain->begin(), index);
    delete slot;
    slot = pElement;
    return true;
}

bool Table::Insert(uint32_t index, const Strings& texts) {
    CStringList::Chain added;
    try {
        for (const Units& text : texts) {
            CFixedString* pElement = NewElement(text);
            if (pElement == nullptr) throw std::bad_alloc();
            try {
                added.push_back(pElement);
            } catch (const std::bad_alloc&) {
                delete pElement;
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        for (CFixedString* pElement : added) delete pElement;
        return false;
    }
    CStringList::Chain& chain = *List().m_pChain;
    chain.splice(index >= Count() ? chain.end() : std::next(chain.begin(), index), added);
    List().m_nCount += static_cast<uint32_t>(texts.size());
    return true;
}

void Table::Remove(const std::vector<IndexRange>& ranges) {
    CStringList::Chain& chain = *List().m_pChain;
    CStringList::Chain::iterator it = chain.begin();
    uint32_t index = 0, removed = 0;
    for (const IndexRange& range : ranges) {
        for (; index < range.first; ++index) ++it;
        for (; index <= range.last && it != chain.end(); ++index, ++removed) {
            delete *it;
            it = chain.erase(it);
        }
    }
    List().m_nCount -= removed;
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
        if (m_pSpool) {
            NoDefaultDirectory none;
            saved = m_pLoader->Save(kParam);
        } else {
            saved = m_pLoader->Save(kParam);
        }
        if (saved == kParam && !m_pSpool)
            SayOnSignal("strtable: " + m_name + ": the table was saved before the interrupt\n");
        if (saved != kParam) {
            *pReason = MissingSystemSupportReason();
            if (pReason->empty()) *pReason = LastErrorCause();
            const std::string words = LastErrorWords();
            if (pReason->empty()) *pReason = WriteFailureReason(m_path);
            if (*pReason == kCouldNotBeWritten && !words.empty()) *pReason += ": " + words;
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
    CStringList& from = List();
    CStringList& to = out.List();
    to.m_pChain->splice(to.m_pChain->end(), *from.m_pChain);
    to.m_nCount += from.m_nCount;
    from.m_nCount = 0;
    return out.Save(pReason);
}

}  // namespace strtable
