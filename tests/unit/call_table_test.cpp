/*
 * Runs the shared table checks on one platform call, with a replacement of the entry's own type
 * and one with an extra parameter, which is refused.
 */
#include <gtest/gtest.h>

#include "call_table_checks.h"
#include "platform/platform.h"

namespace {

platform::BOOL FlushNothing(platform::HANDLE) { return 1; }
platform::BOOL CloseNothing(platform::HANDLE, int) { return 1; }

}  // namespace

TEST(PlatformCallTable, ReplacesAndRestoresByNameAndRefusesUnknownNames) {
    ExpectTableMachinery(platform::Table(), &platform::SCalls::FlushFileBuffers, &FlushNothing, &CloseNothing,
                         &platform::Restore, &platform::RestoreAll);
}
