// The fixture of each platform's tests of causes: a table t.txt holding "old", loaded or saved
// through the C++ class (after which the test reads the platform's cause) and through the C
// interface (which names it).
#ifndef STRINGLOADER_C_CAUSE_TEST_H
#define STRINGLOADER_C_CAUSE_TEST_H

#include <gtest/gtest.h>

#include <memory>

#include "c_support.h"
#include "table_support.h"

class CCauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_directory.Put("t.txt", TableBytes({W("old")}, false));
        m_name = m_directory.Name("t.txt");
    }
    // Loads or saves through the C++ class, with the platform's cause cleared just before; true
    // when it failed.
    bool ClassFails(bool bSave, void (*pClearCause)()) {
        CLoaderHandle loader(m_name);
        std::unique_ptr<CStringList> pList(MakeList({W("new")}));
        if (bSave) loader->SetStringList(pList.get());
        pClearCause();
        return (bSave ? loader->Save(1) : loader->Load(1)) == 0;
    }
    // The same through the C interface.
    int CResult(bool bSave) {
        CTable table;
        const SlString name = Sl(m_name);
        if (!bSave) return sl_open(name.c_str(), &table);
        EXPECT_EQ(sl_create(name.c_str(), &table), SL_OK);
        EXPECT_EQ(Replace(table.Get(), {Sl(u"new")}), SL_OK);
        return sl_save(table.Get());
    }

    DefaultDirectoryReset m_reset;
    CTempDirectory m_directory;
    WString m_name;
};

#endif
