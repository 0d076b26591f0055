// One table: loaded by the library into a loader's list, which the tool only reads; the table's
// strings in order are pointers to the loader's strings and to those the tool's edits made, so
// no string is copied on the way; saved through the library's steps (table_saver.h).
#ifndef STRTABLE_TABLE_H
#define STRTABLE_TABLE_H

#include <memory>
#include <string>
#include <vector>

#include "StringLoader.h"
#include "table/table_form.h"
#include "text/indices.h"
#include "text/strings.h"
#include "text/utf.h"

namespace strtable {

class Spool;
class TableLock;

class Table {
public:
    Table();
    ~Table();

    // Loads the file the name stands for. "-" is standard input and, like a pipe or a device,
    // is copied to a temporary file first; its form is the one its first two bytes show.
    bool Load(const std::string& name, std::string* pReason);
    // The same, but in the form the file's first two bytes show, whatever its name says.
    bool LoadAnyForm(const std::string& name, std::string* pReason);
    // The same as Load, holding the table's lock until this object ends, so that no other edit
    // or save of the table comes between this load and the save.
    bool LoadToEdit(const std::string& name, std::string* pReason);
    // An empty table that will be saved as name.
    bool Create(const std::string& name, std::string* pReason);

    const std::string& Name() const { return m_name; }
    // The file the library reads and writes for the name, and the form it holds.
    const std::string& Path() const { return m_path; }
    Form TableForm() const { return m_form; }

    uint32_t Count() const;
    // Every element in order (none is null: a load makes none, and the edits below neither).
    const std::vector<const CFixedString*>& Elements() const { return m_strings; }
    static UnitsView TextOf(const CFixedString* pElement);
    // Null past the end.
    const CFixedString* At(uint32_t index) const;
    Strings Copy() const;
    // Views of every string, valid while the table is unchanged.
    std::vector<UnitsView> Views() const;

    // Edits; false only when out of memory, the list then as it was. Indices are checked by
    // the caller.
    bool Append(UnitsView text);
    bool Replace(uint32_t index, UnitsView text);
    bool Insert(uint32_t index, const Strings& texts);
    // Removes the strings of sorted, disjoint ranges inside the table.
    void Remove(const std::vector<IndexRange>& ranges);

    // Saves the list as the name it was loaded or created under ("-": standard output, in the
    // form it was read in).
    bool Save(std::string* pReason);
    // Saves the strings as a table created as name ("-": standard output in the given form).
    bool SaveAs(const std::string& name, Form outputForm, std::string* pReason);

private:
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool Open(const std::string& name, bool load, bool anyForm, bool lock, std::string* pReason);
    // A string of the edits' own; null when out of memory.
    const CFixedString* Made(UnitsView text);

    CStringLoader* m_pLoader = nullptr;  // read only: the strings loaded
    CStringList* m_pMade = nullptr;      // the strings edits made, owned here
    std::vector<const CFixedString*> m_strings;
    Units m_units;                       // the name the library loads and saves
    std::string m_name;
    std::string m_path;
    Form m_form = Form::Encoded;
    std::unique_ptr<Spool> m_pSpool;  // a temporary file standing for standard input or output
    std::unique_ptr<TableLock> m_pLock;
};

}  // namespace strtable

#endif
