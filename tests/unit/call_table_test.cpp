#include <gtest/gtest.h>

#include "call_table_checks.h"
#include "platform/call_table.h"

namespace {

typedef int FnFlush(int);
typedef int FnClose(int, int);

int SystemFlush(int) { return 0; }
int SystemClose(int, int) { return 0; }
int FlushNothing(int) { return 1; }
int CloseNothing(int, int) { return 1; }

// A table of two calls, shaped as the system-call tables are.
struct STestCalls {
    platform::SEntry<FnFlush> Flush;
    platform::SEntry<FnClose> Close;

    template <class Visit>
    static void ForEach(STestCalls& calls, Visit visit) {
        visit(calls.Flush);
        visit(calls.Close);
    }
};

STestCalls g_calls = {{"flush", &SystemFlush, &SystemFlush}, {"close", &SystemClose, &SystemClose}};

bool RestoreTest(const char* pName) { return platform::RestoreEntry(g_calls, pName); }
void RestoreAllTest() { platform::RestoreEveryEntry(g_calls); }

}  // namespace

TEST(CallTable, ReplacesAndRestoresByNameAndRefusesUnknownNames) {
    ExpectTableMachinery(g_calls, &STestCalls::Flush, &FlushNothing, &CloseNothing, &RestoreTest, &RestoreAllTest);
    EXPECT_EQ(g_calls.Close.m_pDefault, g_calls.Close.m_pCurrent) << "the other entry is left alone";
}
