// What every table of calls must do, checked on one entry of it: replace it by name, restore
// it and all, and refuse a null or unknown name (or a function of the wrong type) without a
// crash or a change.
#ifndef STRINGLOADER_CALL_TABLE_CHECKS_H
#define STRINGLOADER_CALL_TABLE_CHECKS_H

#include <gtest/gtest.h>

#include "platform/call_table.h"

namespace platform = stringloader::platform;

template <class Calls, class Fn, class Other>
void ExpectTableMachinery(Calls& calls, platform::SEntry<Fn> Calls::*member, Fn* pReplacement, Other* pOtherType,
                          bool (*pRestore)(const char*), void (*pRestoreAll)()) {
    platform::SEntry<Fn>& entry = calls.*member;
    ASSERT_EQ(entry.m_pDefault, entry.m_pCurrent);
    const char* pName = entry.m_pName;

    const struct {
        const char* m_pLabel;
        const char* m_pName;
    } refused[] = {{"null name", nullptr}, {"unknown name", "NoSuchCall"}, {"empty name", ""}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.m_pLabel);
        EXPECT_FALSE(platform::ReplaceEntry(calls, c.m_pName, pReplacement));
        EXPECT_FALSE(pRestore(c.m_pName));
        EXPECT_EQ(entry.m_pDefault, entry.m_pCurrent);
    }
    EXPECT_FALSE(platform::ReplaceEntry(calls, pName, pOtherType)) << "a function of another type";
    EXPECT_EQ(entry.m_pDefault, entry.m_pCurrent);

    ASSERT_TRUE(platform::ReplaceEntry(calls, pName, pReplacement));
    EXPECT_EQ(pReplacement, entry.m_pCurrent);
    EXPECT_FALSE(pRestore(nullptr));
    EXPECT_EQ(pReplacement, entry.m_pCurrent) << "a refused restore changes nothing";
    EXPECT_TRUE(pRestore(pName));
    EXPECT_EQ(entry.m_pDefault, entry.m_pCurrent);

    ASSERT_TRUE(platform::ReplaceEntry(calls, pName, pReplacement));
    pRestoreAll();
    EXPECT_EQ(entry.m_pDefault, entry.m_pCurrent);
    ASSERT_TRUE(platform::ReplaceEntry(calls, pName, pReplacement));
    EXPECT_TRUE(platform::ReplaceEntry(calls, pName, static_cast<Fn*>(nullptr))) << "null: the default again";
    EXPECT_EQ(entry.m_pDefault, entry.m_pCurrent);
}

#endif
