// The allocations of a save that carries an old file's extended attributes over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "platform_hook.h"
#include "table_support.h"
#include "temp_directory.h"

using allocation::EFailure;
using namespace allocation_sweep;

TEST(PosixAllocationSweep, FailedSaveKeepsTheOldFileAndItsAttributes) {
    DefaultDirectoryReset reset;
    CTempDirectory dir;
    CStringLoader::SetDefaultDirectory(dir.Name().c_str());
    const std::vector<WString> table = {W("alpha"), W("beta")};
    const std::string old = TableBytes({W("old")}, false);
    const fs::path path = dir / "names.txt";
    dir.Put("names.txt", old);
    if (::setxattr(path.c_str(), "user.origin", "editor", 6, 0) != 0) {
        GTEST_SKIP() << dir.Path() << " keeps no user attributes";
    }
    Sweep("Save over a file with attributes", [&](uint64_t n, EFailure failure) {
        dir.Put("names.txt", old);
        ::setxattr(path.c_str(), "user.origin", "editor", 6, 0);
        const CBalance balance;
        bool bHit = false;
        {
            CLoaderHandle loader(W("names.txt"));
            loader.SetStrings(table);
            const SRun run = RunArmed(n, failure, [&] { return loader->Save(9); });
            bHit = run.m_nFailed != 0;
            EXPECT_FALSE(run.m_bEscaped);
            EXPECT_EQ(bHit ? 0u : 9u, run.m_nResult) << "n=" << n;
            EXPECT_EQ(0, run.m_nNet) << "n=" << n;
            EXPECT_EQ(bHit ? old : TableBytes(table, false), dir.Get("names.txt")) << "n=" << n;
            char value[16] = {};
            EXPECT_EQ(6, ::getxattr(path.c_str(), "user.origin", value, sizeof value)) << "n=" << n;
            EXPECT_EQ(std::vector<std::string>{"names.txt"}, dir.Entries()) << "n=" << n;
        }
        balance.Check(n);
        return bHit;
    });
    platform::RestoreAll();
}
