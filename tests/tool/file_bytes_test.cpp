// The tool's own reads stop at a limit, so an endless stream (/dev/zero, a pipe that never
// closes) ends instead of filling the disk or the memory.
#include <cstdio>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "table/file_bytes.h"
#include "table/table_form.h"

namespace {

std::FILE* StreamOf(const std::string& bytes) {
    std::FILE* pFile = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::rewind(pFile);
    return pFile;
}

TEST(FileBytesTest, ReadsStopPastTheirLimit) {
    const std::string eleven = "abcdefghijk";
    for (const uint64_t limit : {10u, 11u, 12u}) {
        SCOPED_TRACE(limit);
        std::FILE* pFrom = StreamOf(eleven);
        std::FILE* pTo = std::tmpfile();
        std::string readReason, writeReason;
        EXPECT_EQ(strtable::CopyStream(pFrom, pTo, &readReason, &writeReason, limit), limit >= 11);
        EXPECT_EQ(readReason, limit >= 11 ? "" : "more than 4 GiB less 8 bytes, the most the library reads");
        std::fclose(pFrom);
        std::fclose(pTo);
    }
    char path[] = "/tmp/strtable-bytes-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, eleven.data(), eleven.size()), 11);
    close(descriptor);
    strtable::Bytes bytes;
    std::string reason;
    EXPECT_FALSE(strtable::ReadFileBytes(path, &bytes, &reason, 10));
    EXPECT_EQ(reason, "more than 10 bytes, more than a table can be made of");
    EXPECT_TRUE(strtable::ReadFileBytes(path, &bytes, &reason, strtable::kMaxFileBytes));
    EXPECT_EQ(bytes.size(), 11u);

    // A regular file over the limit is refused from its size, unread (a sparse file here).
    ASSERT_EQ(truncate(path, static_cast<off_t>(strtable::kMaxFileBytes + 1)), 0);
    EXPECT_FALSE(strtable::ReadFileBytes(path, &bytes, &reason, strtable::kMaxFileBytes));
    EXPECT_EQ(reason, "more than 4 GiB less 8 bytes, the most the library reads");
    strtable::Units units;
    size_t byteCount = 0;
    EXPECT_FALSE(strtable::ReadFileUnits(path, &units, &byteCount));
    EXPECT_TRUE(units.empty());
    std::remove(path);
}

}  // namespace
