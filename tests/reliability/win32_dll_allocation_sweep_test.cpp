// The allocation sweep of allocation_sweep_test.cpp on the shipped DLLs, stringloader.dll and
// stringloader_c.dll, through their exported interfaces: every block a DLL takes in an operation
// is refused in turn, its own operators', its C++ runtime's and its unwinder's included. Each
// run is on a thread that has thrown nothing: an operation that reached an exception would meet
// the refusals in the memory a thread's first exception needs, or keep that memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "stringloader_c.h"
#include "table_support.h"
#include "temp_directory.h"
#include "test_thread.h"
#include "win32_import_allocator.h"

using allocation::EFailure;
using namespace allocation_sweep;

namespace {

const std::vector<WString> kTable = {W("alpha"), W("beta"), W("gamma")};

const sl_unit* Units(const WString& s) { return reinterpret_cast<const sl_unit*>(s.c_str()); }

template <class Operation>
SRun RunArmedAlone(uint64_t n, EFailure failure, Operation operation) {
    SRun run;
    TestThread thread([&] { run = RunArmed(n, failure, operation); });
    thread.join();
    return run;
}

// What a DLL makes once and keeps (the C interface's table of handles, the API it finds at its
// first transfer) is made before any sweep counts, so that every balance sees the operation alone.
class CFirstUseOfTheDlls : public ::testing::Environment {
public:
    void SetUp() override {
        CTempDirectory dir;
        dir.Put("first.txt", TableBytes(kTable, false));
        CLoaderHandle loader(dir.Name("first.txt"));
        loader->Load(1);
        loader->Save(1);
        (void)loader->GetAt(kTable.size() / 2);
        sl_table* pTable = nullptr;
        sl_open(Units(dir.Name("first.txt")), &pTable);
        sl_save(pTable);
        sl_close(pTable);
    }
};
::testing::Environment* const g_pFirstUse = ::testing::AddGlobalTestEnvironment(new CFirstUseOfTheDlls);

class DllAllocationSweep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(allocation::DllImportsRedirected());
        CStringLoader::SetDefaultDirectory(m_dir.Name().c_str());
        sl_set_default_directory(Units(m_dir.Name()));
    }
    void TearDown() override {
        DefaultDirectoryReset::Clear();
        sl_set_default_directory(nullptr);
    }
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
};

TEST_F(DllAllocationSweep, TheDllsBlocksAreCounted) {
    const SRun run = RunArmed(0, EFailure::kOnce, [] {
        CStringLoader* pLoader = CStringLoader::CreateStringLoader(W("counted.txt").c_str());
        CStringLoader::DestroyStringLoader(&pLoader);
        return 0u;
    });
    // The loader, its name's object and units, its list and the list's chain.
    EXPECT_LE(5u, allocation::Counts().m_nAttempts);
    EXPECT_EQ(0, run.m_nNet);
}

TEST_F(DllAllocationSweep, CreateStringLoaderGivesAWholeLoaderOrNull) {
    for (const SForm& form : kForms) {
        const WString name = W(form.m_pName);
        Sweep(std::string("DLL CreateStringLoader ") + form.m_pName, [&](uint64_t n, EFailure failure) {
            const CBalance balance;
            CStringLoader* pLoader = nullptr;
            const SRun run = RunArmedAlone(n, failure, [&] {
                pLoader = CStringLoader::CreateStringLoader(name.c_str());
                return pLoader != nullptr ? 1u : 0u;
            });
            EXPECT_FALSE(run.m_bEscaped);
            EXPECT_EQ(run.m_nFailed == 0, pLoader != nullptr) << "n=" << n;
            if (pLoader == nullptr) {
                EXPECT_EQ(0, run.m_nNet) << "n=" << n;
            } else {
                EXPECT_EQ(0u, pLoader->GetStringCount());
            }
            CStringLoader::DestroyStringLoader(&pLoader);
            balance.Check(n);
            return run.m_nFailed != 0;
        });
    }
}

TEST_F(DllAllocationSweep, FailedLoadSaysOutOfMemoryAndKeepsTheList) {
    for (const SForm& form : kForms) {
        m_dir.Put(form.m_pName, TableBytes(kTable, form.m_bEncoded));
        Sweep(std::string("DLL Load ") + form.m_pName, [&](uint64_t n, EFailure failure) {
            const CBalance balance;
            bool bHit = false;
            {
                CLoaderHandle loader(W(form.m_pName));
                loader.SetStrings({W("kept")});
                const CStringList* pList = loader->GetStringList();
                DWORD error = 0;
                const SRun run = RunArmedAlone(n, failure, [&] {
                    SetLastError(0);
                    const uint32_t nResult = loader->Load(7);
                    error = GetLastError();
                    return nResult;
                });
                bHit = run.m_nFailed != 0;
                EXPECT_FALSE(run.m_bEscaped);
                EXPECT_EQ(bHit, run.m_nResult == 0) << "n=" << n;
                EXPECT_EQ(pList, loader->GetStringList());
                if (run.m_nResult == 0) {
                    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), error) << "n=" << n;
                    EXPECT_EQ(0, run.m_nNet) << "n=" << n;
                    EXPECT_EQ(std::vector<WString>{W("kept")}, Strings(*loader.Get())) << "n=" << n;
                } else {
                    EXPECT_EQ((std::vector<WString>{W("kept"), W("alpha"), W("beta"), W("gamma")}),
                              Strings(*loader.Get()));
                }
            }
            balance.Check(n);
            return bHit;
        });
    }
}

TEST_F(DllAllocationSweep, FailedSaveLeavesTheFileUntouched) {
    for (const SForm& form : kForms) {
        const std::string old = TableBytes({W("old")}, form.m_bEncoded);
        const std::string fresh = TableBytes(kTable, form.m_bEncoded);
        Sweep(std::string("DLL Save ") + form.m_pName, [&](uint64_t n, EFailure failure) {
            m_dir.Put(form.m_pName, old);
            const CBalance balance;
            bool bHit = false;
            {
                CLoaderHandle loader(W(form.m_pName));
                loader.SetStrings(kTable);
                const SRun run = RunArmedAlone(n, failure, [&] { return loader->Save(9); });
                bHit = run.m_nFailed != 0;
                EXPECT_FALSE(run.m_bEscaped);
                EXPECT_EQ(bHit ? 0u : 9u, run.m_nResult) << "n=" << n;
                EXPECT_EQ(0, run.m_nNet) << "n=" << n;
            }
            EXPECT_EQ(bHit ? old : fresh, m_dir.Get(form.m_pName)) << "n=" << n;
            EXPECT_EQ(std::vector<std::string>{form.m_pName}, m_dir.Entries()) << "n=" << n;
            balance.Check(n);
            fs::remove(m_dir / form.m_pName);
            return bHit;
        });
    }
}

TEST_F(DllAllocationSweep, SetStringListCopiesOrKeepsTheOldList) {
    CStringList* pSource = MakeList(kTable);
    Sweep("DLL SetStringList", [&](uint64_t n, EFailure failure) {
        const CBalance balance;
        bool bHit = false;
        {
            CLoaderHandle loader(W("names.txt"));
            loader.SetStrings({W("old")});
            const CStringList* pBefore = loader->GetStringList();
            const SRun run = RunArmedAlone(n, failure, [&] {
                loader->SetStringList(pSource);
                return 0u;
            });
            bHit = run.m_nFailed != 0;
            EXPECT_FALSE(run.m_bEscaped);
            if (loader->GetStringList() == pBefore) {
                EXPECT_TRUE(bHit);
                EXPECT_EQ(std::vector<WString>{W("old")}, Strings(*loader.Get())) << "n=" << n;
            } else {
                // A string whose copy failed stays in its place, holding nothing.
                EXPECT_EQ(kTable.size(), loader->GetStringCount()) << "n=" << n;
                for (uint32_t i = 0; i < kTable.size() && i < loader->GetStringCount(); ++i) {
                    const SLWCHAR* p = loader->GetAt(i);
                    EXPECT_TRUE(p == nullptr ? bHit : kTable[i] == p) << "n=" << n << " i=" << i;
                }
            }
        }
        balance.Check(n);
        return bHit;
    });
    delete pSource;
}

TEST_F(DllAllocationSweep, FarReadsAnswerWhateverTheIndex) {
    std::vector<WString> strings;
    for (int i = 0; i < 200; ++i) strings.push_back(W(("s" + std::to_string(i)).c_str()));
    Sweep("DLL GetAt", [&](uint64_t n, EFailure failure) {
        const CBalance balance;
        bool bHit = false;
        {
            CLoaderHandle loader(W("names.txt"));
            loader.SetStrings(strings);
            std::vector<WString> read;
            const SRun run = RunArmedAlone(n, failure, [&] {
                for (uint32_t i : {100u, 50u, 150u, 199u, 0u}) {
                    const SLWCHAR* p = loader->GetAt(i);
                    read.push_back(p != nullptr ? WString(p) : W("<null>"));
                }
                return 0u;
            });
            bHit = run.m_nFailed != 0;
            EXPECT_FALSE(run.m_bEscaped);
            EXPECT_EQ((std::vector<WString>{strings[100], strings[50], strings[150], strings[199], strings[0]}), read)
                << "n=" << n;
        }
        balance.Check(n);
        return bHit;
    });
}

TEST_F(DllAllocationSweep, TheCInterfaceSaysNoMemory) {
    m_dir.Put("names.txt", TableBytes(kTable, false));
    Sweep("DLL sl_open_utf8", [&](uint64_t n, EFailure failure) {
        const CBalance balance;
        sl_table* pTable = nullptr;
        const SRun run = RunArmedAlone(n, failure, [&] { return static_cast<uint32_t>(sl_open_utf8("names.txt", &pTable)); });
        EXPECT_FALSE(run.m_bEscaped);
        EXPECT_EQ(run.m_nFailed != 0 ? SL_NO_MEMORY : SL_OK, static_cast<int>(run.m_nResult)) << "n=" << n;
        EXPECT_EQ(run.m_nResult == SL_OK ? 3u : 0u, sl_count(pTable)) << "n=" << n;
        sl_close(pTable);
        balance.Check(n);
        return run.m_nFailed != 0;
    });
    Sweep("DLL sl_load_all", [&](uint64_t n, EFailure failure) {
        const CBalance balance;
        sl_unit* pUnits = nullptr;
        uint32_t nLength = 0;
        const SRun run = RunArmedAlone(n, failure, [&] {
            return static_cast<uint32_t>(sl_load_all(Units(W("names.txt")), &pUnits, &nLength, nullptr));
        });
        EXPECT_FALSE(run.m_bEscaped);
        EXPECT_EQ(run.m_nFailed != 0 ? SL_NO_MEMORY : SL_OK, static_cast<int>(run.m_nResult)) << "n=" << n;
        EXPECT_EQ(run.m_nResult == SL_OK ? 17u : 0u, nLength) << "n=" << n;  // alpha, beta, gamma, each ended
        sl_free(pUnits);
        balance.Check(n);
        return run.m_nFailed != 0;
    });
    const std::string old = TableBytes({W("old")}, false);
    const WString packed = W("alpha") + WString(1, 0) + W("beta") + WString(1, 0) + W("gamma") + WString(1, 0);
    Sweep("DLL sl_save_all", [&](uint64_t n, EFailure failure) {
        m_dir.Put("names.txt", old);
        const CBalance balance;
        const SRun run = RunArmedAlone(n, failure, [&] {
            return static_cast<uint32_t>(
                sl_save_all(Units(W("names.txt")), Units(packed), static_cast<uint32_t>(packed.size()), nullptr));
        });
        EXPECT_FALSE(run.m_bEscaped);
        EXPECT_EQ(run.m_nFailed != 0 ? SL_NO_MEMORY : SL_OK, static_cast<int>(run.m_nResult)) << "n=" << n;
        EXPECT_EQ(run.m_nResult == SL_OK ? TableBytes(kTable, false) : old, m_dir.Get("names.txt")) << "n=" << n;
        balance.Check(n);
        return run.m_nFailed != 0;
    });
}

}  // namespace
