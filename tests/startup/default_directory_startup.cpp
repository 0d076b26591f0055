// The default directory before any directory is set: a process of its own, so no other test
// has touched it yet.
#include <gtest/gtest.h>

#include "StringLoader.h"

TEST(DefaultDirectoryAtStartup, HoldsNothingUntilSet) {
    EXPECT_EQ(nullptr, CStringLoader::GetDefaultDirectory());
    EXPECT_TRUE(CStringLoader::SetDefaultDirectory(nullptr));
    EXPECT_EQ(nullptr, CStringLoader::GetDefaultDirectory());

    const SLWCHAR kDir[] = {'D', ':', '\\', 'd', 'a', 't', 'a', 0};
    EXPECT_TRUE(CStringLoader::SetDefaultDirectory(kDir));
    EXPECT_TRUE(CStringLoader::SetDefaultDirectory(nullptr));
    const SLWCHAR* cleared = CStringLoader::GetDefaultDirectory();
    ASSERT_NE(nullptr, cleared);
    EXPECT_EQ(0, cleared[0]);
}
