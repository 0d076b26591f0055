// The allocations of a save that carries an old file's extended attributes over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

#include "allocation_sweep.h"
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
        // A run whose save went through leaves the new table behind, so each run first puts the
        // old one back.
        dir.Put("names.txt", old);
        ::setxattr(path.c_str(), "user.origin", "editor", 6, 0);
        // Begun after the old file is restored, so that this preparation stays out of what Check
        // compares.
        const CBalance balance;
        const bool bHit = ArmedSave(W("names.txt"), table, n, failure);
        // bHit means the planned failure was met: the old bytes must then stand, otherwise the
        // whole new table.
        EXPECT_EQ(bHit ? old : TableBytes(table, false), dir.Get("names.txt")) << "n=" << n;
        char value[16] = {};
        // getxattr returns the value's length, or -1 once the attribute is gone, so 6 is required
        // whether or not the save replaced the file.
        EXPECT_EQ(6, ::getxattr(path.c_str(), "user.origin", value, sizeof value)) << "n=" << n;
        EXPECT_EQ(std::vector<std::string>{"names.txt"}, dir.Entries()) << "n=" << n;
        balance.Check(n);
        return bHit;
    });
}
