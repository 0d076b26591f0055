// Every allocation an operation makes, failed in turn: the Nth alone, and the Nth with every
// later one. Inside the armed window only the library runs; the checks come after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "system_faults.h"
#include "table_support.h"
#include "temp_directory.h"

using allocation::EFailure;
using namespace allocation_sweep;

namespace {

// The protected members, reached the way a subclass may.
struct CPeek : CStringLoader {
    // Naming the member through CPeek satisfies the protected access check, yet the resulting
    // pointer to member has type "member of CStringLoader", so it applies to any loader. No loader
    // has to be created as, or cast to, a CPeek.
    static const CFixedString* Name(const CStringLoader* p) { return p->*(&CPeek::m_pFileName); }
    static const CStringList* List(const CStringLoader* p) { return p->*(&CPeek::m_pStringList); }
};

// A thread's first read makes the block its reads keep, which lives as long as the thread (and
// registers its cleanup with the C++ runtime, which with mingw-w64 allocates a record): the main
// thread reads once before any sweep counts, so that every balance sees the operation alone.
class CFirstReadOfTheMainThread : public ::testing::Environment {
public:
    // GoogleTest runs this before the first test and owns the environment object registered below.
    // The registration happens during static initialization, so it needs no call from a test or
    // from main.
    void SetUp() override {
        CStringLoader* pLoader = CStringLoader::CreateStringLoader(W("first.txt").c_str());
        (void)pLoader->GetAt(0);
        CStringLoader::DestroyStringLoader(&pLoader);
    }
};
::testing::Environment* const g_pFirstRead = ::testing::AddGlobalTestEnvironment(new CFirstReadOfTheMainThread);

// Each test works in its own temporary directory, set here as the default directory. The loaders
// are given bare file names, while the files are put, read and listed through m_dir.
class AllocationSweep : public ::testing::Test {
protected:
    void SetUp() override {
        CStringLoader::SetDefaultDirectory(m_dir.Name().c_str());
    }
    void TearDown() override {
        DefaultDirectoryReset::Clear();
    }
    // Declared before m_dir and so destroyed after it, since members go in reverse order.
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
};

// The load test puts these strings in its file but spells them out again in its expected list, so
// a change here needs the same change there.
const std::vector<WString> kTable = {W("alpha"), W("beta"), W("gamma")};

}  // namespace

TEST_F(AllocationSweep, CreateStringLoaderGivesAWholeLoaderOrNull) {
    for (const SForm& form : kForms) {
        // Built before the sweep, so the armed window does not count the string's own allocation.
        const WString name = W(form.m_pName);
        Sweep(std::string("CreateStringLoader ") + form.m_pName, [&](uint64_t n, EFailure failure) {
            // Taken before the loader exists and checked after it is destroyed, so a block lost in
            // either creation or destruction shows up.
            const CBalance balance;
            CStringLoader* pLoader = nullptr;
            const SRun run = RunArmed(n, failure, [&] {
                pLoader = CStringLoader::CreateStringLoader(name.c_str());
                return pLoader != nullptr ? 1u : 0u;
            });
            EXPECT_FALSE(run.m_bEscaped);
            if (pLoader == nullptr) {
                // Without a loader there is nothing for the caller to release, so whatever a
                // half-finished creation had taken must already be given back.
                EXPECT_EQ(0, run.m_nNet) << "n=" << n;
            } else {
                // A loader handed out has its name and a list it can fill.
                const CFixedString* pName = CPeek::Name(pLoader);
                const CStringList* pList = CPeek::List(pLoader);
                EXPECT_TRUE(pName != nullptr && pName->m_pString != nullptr && name == pName->m_pString) << "n=" << n;
                EXPECT_TRUE(pList != nullptr && pList->m_pChain != nullptr) << "n=" << n;
                EXPECT_EQ(0u, pLoader->GetStringCount());
            }
            // Checks both directions: a refused request must give null, and a run with none
            // refused must give a loader.
            EXPECT_EQ(run.m_nFailed == 0, pLoader != nullptr) << "n=" << n;
            CStringLoader::DestroyStringLoader(&pLoader);
            balance.Check(n);
            // Tells Sweep whether to go on. With three allocation points, n = 1, 2 and 3 each
            // return true, n = 4 refuses nothing and returns false, and the sweep counts 3 points.
            return run.m_nFailed != 0;
        });
    }
}

TEST_F(AllocationSweep, FailedLoadLeavesTheListAsItWas) {
    for (const SForm& form : kForms) {
        m_dir.Put(form.m_pName, TableBytes(kTable, form.m_bEncoded));
        for (uint32_t family : hook::kTestFamilies) {
            auto version = hook::AsFamily(family);
            Sweep(std::string("Load ") + form.m_pName + " " + FamilyLabel(family), [&](uint64_t n, EFailure failure) {
                const CBalance balance;
                // Declared outside the inner block because the loader must be destroyed before the
                // balance is checked, while the step still has to return this afterwards.
                bool bHit = false;
                {
                    CLoaderHandle loader(W(form.m_pName));
                    loader.SetStrings({W("kept")});
                    const CStringList* pList = loader->GetStringList();
                    // Read before the window is armed, so that the call is not counted. The same
                    // pointer must come back after the load, whether it failed or succeeded.
                    const SLWCHAR* pKept = loader->GetAt(0);
                    const SRun run = RunArmed(n, failure, [&] { return loader->Load(7); });
                    bHit = run.m_nFailed != 0;
                    EXPECT_FALSE(run.m_bEscaped);
                    // Every allocation of a load is needed: any failure fails it.
                    EXPECT_EQ(bHit, run.m_nResult == 0) << "n=" << n;
                    EXPECT_EQ(pList, loader->GetStringList());
                    EXPECT_EQ(pKept, loader->GetAt(0));
                    if (run.m_nResult == 0) {
                        EXPECT_EQ(0, run.m_nNet) << "n=" << n;
                        EXPECT_EQ(std::vector<WString>{W("kept")}, Strings(*loader.Get())) << "n=" << n;
                    } else {
                        // A successful load appends to what the list held: one kept string and
                        // three loaded ones make four. The extra parentheses keep the commas in
                        // the braces from splitting the macro's arguments.
                        EXPECT_EQ((std::vector<WString>{W("kept"), W("alpha"), W("beta"), W("gamma")}),
                                  Strings(*loader.Get()));
                    }
                }
                balance.Check(n);
                return bHit;
            });
        }
    }
}

TEST_F(AllocationSweep, FailedSaveLeavesTheFileUntouched) {
    for (const SForm& form : kForms) {
        const std::string old = TableBytes({W("old")}, form.m_bEncoded);
        const std::string fresh = TableBytes(kTable, form.m_bEncoded);
        for (uint32_t family : hook::kTestFamilies) {
            auto version = hook::AsFamily(family);
            Sweep(std::string("Save ") + form.m_pName + " " + FamilyLabel(family), [&](uint64_t n, EFailure failure) {
                // Put back at each step, since the step removes the file at its end. It comes
                // before the balance is taken, so its allocations fall outside the count.
                m_dir.Put(form.m_pName, old);
                const CBalance balance;
                const bool bHit = ArmedSave(W(form.m_pName), kTable, n, failure);
                EXPECT_EQ(bHit ? old : fresh, m_dir.Get(form.m_pName)) << "n=" << n;
                // A save that left a second file behind, after success or failure, would show as
                // an extra entry.
                EXPECT_EQ(std::vector<std::string>{form.m_pName}, m_dir.Entries()) << "n=" << n;
                balance.Check(n);
                fs::remove(m_dir / form.m_pName);
                return bHit;
            });
        }
    }
}

TEST_F(AllocationSweep, SetStringListCopiesOrKeepsTheOldList) {
    const std::vector<WString> kOld = {W("old1"), W("old2")};
    // Texts, a null element and one that holds nothing.
    CStringList* pSource = MakeList({W("a"), W("bb"), W("ccc")});
    pSource->Insert(nullptr, POSITION_END);
    pSource->Insert(new CFixedString(nullptr), POSITION_END);
    // The null element and the one without text both read back as empty strings, so the expected
    // list has five entries, the last two empty.
    const std::vector<WString> kCopied = {W("a"), W("bb"), W("ccc"), WString(), WString()};
    enum ESource { kOther, kOwn, kNull };
    for (ESource source : {kOther, kOwn, kNull}) {
        const char* kLabels[] = {"SetStringList", "SetStringList own list", "SetStringList null"};
        Sweep(kLabels[source], [&](uint64_t n, EFailure failure) {
            const CBalance balance;
            bool bHit = false;
            {
                CLoaderHandle loader(W("names.txt"));
                if (source == kOwn) {
                    // The armed call then gets the loader's own list as its source, so the
                    // elements must be copied before that list is released.
                    loader->SetStringList(pSource);  // a copy of its own to copy again
                } else {
                    loader.SetStrings(kOld);
                }
                // If the list is replaced, this pointer may dangle. After the window it is only
                // compared, never followed; the old texts are copied out on the next line for that
                // reason.
                const CStringList* pBefore = loader->GetStringList();
                const std::vector<WString> before = Strings(*loader.Get());
                const CStringList* pFrom = source == kOwn ? pBefore : source == kNull ? nullptr : pSource;
                const SRun run = RunArmed(n, failure, [&] {
                    loader->SetStringList(pFrom);
                    return 0u;
                });
                bHit = run.m_nFailed != 0;
                EXPECT_FALSE(run.m_bEscaped);
                const CStringList* pAfter = loader->GetStringList();
                // Without a list the checks below have nothing to read. Returning false ends the
                // sweep for this failure mode.
                if (pAfter == nullptr) {
                    ADD_FAILURE() << "no list, n=" << n;
                    return false;
                }
                // Setting null is expected to leave an empty list, not the absence of one.
                const std::vector<WString> expected = source == kNull ? std::vector<WString>() : kCopied;
                if (pAfter == pBefore) {
                    // Keeping the old list is allowed only when a request was refused; otherwise
                    // the call would have silently done nothing.
                    EXPECT_TRUE(bHit);
                    EXPECT_EQ(0, run.m_nNet) << "n=" << n;
                    EXPECT_EQ(before, Strings(*loader.Get())) << "n=" << n;
                } else {
                    // Replaced: every element is there; one whose copy failed holds no text.
                    EXPECT_EQ(expected.size(), loader->GetStringCount()) << "n=" << n;
                    for (uint32_t i = 0; i < expected.size() && i < loader->GetStringCount(); ++i) {
                        const SLWCHAR* p = loader->GetAt(i);
                        if (p != nullptr) {
                            EXPECT_EQ(expected[i], WString(p)) << "n=" << n << " i=" << i;
                        }
                        // With nothing refused, null must come back exactly for the two entries
                        // without text, at indexes 3 and 4. After a refusal it may also stand for
                        // a failed copy.
                        if (!bHit) {
                            EXPECT_EQ(expected[i].empty(), p == nullptr);
                        }
                    }
                }
            }
            // Covers the replaced case too, where the net count is not checked: the old and new
            // lists may hold different numbers of blocks, but once the loader is gone all must be
            // returned.
            balance.Check(n);
            return bHit;
        });
    }
    // The source stays the test's own throughout, as the loaders take copies of it.
    delete pSource;
}

TEST_F(AllocationSweep, DefaultDirectoryHoldsAStringOrNothing) {
    const WString next = W("D:\\next\\directory");
    enum EArgument { kText, kNull };
    for (EArgument argument : {kText, kNull}) {
        Sweep(argument == kText ? "SetDefaultDirectory" : "SetDefaultDirectory null", [&](uint64_t n, EFailure failure) {
            // Runs unarmed at each step, so that every run starts with one directory buffer live,
            // whatever the previous step left.
            CStringLoader::SetDefaultDirectory(W("D:\\old").c_str());
            const SRun run = RunArmed(n, failure, [&] {
                return CStringLoader::SetDefaultDirectory(argument == kText ? next.c_str() : nullptr) ? 1u : 0u;
            });
            EXPECT_FALSE(run.m_bEscaped);
            const SLWCHAR* p = CStringLoader::GetDefaultDirectory();
            // Holding nothing after a directory was asked for is reported.
            EXPECT_EQ(p != nullptr ? 1u : 0u, run.m_nResult) << "n=" << n;
            const WString expected = argument == kText ? next : WString();
            // Applies to the null argument as well: when nothing is refused, the directory then
            // holds an empty string, not a null pointer.
            if (run.m_nFailed == 0) {
                EXPECT_NE(nullptr, p);
            }
            if (p != nullptr) {
                EXPECT_EQ(expected, WString(p)) << "n=" << n;
            }
            // The old buffer went; a new one came only if the directory holds a string.
            EXPECT_EQ(p != nullptr ? 0 : -1, run.m_nNet) << "n=" << n;
            return run.m_nFailed != 0;
        });
    }
}
