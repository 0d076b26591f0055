// With the global operators counted, the library's allocation seam must see every request they
// see: an allocation made around the seam would escape the sweep of sanitizer builds.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>

#include "counting_allocator.h"
#include "memory/allocation.h"
#include "table_support.h"
#include "temp_directory.h"

namespace {

thread_local uint64_t t_seen = 0;
// Returning false lets the request go ahead, so counting does not disturb the call measured. The
// counter is per thread: requests from another thread would not show in it.
bool Count(size_t) {
    ++t_seen;
    return false;
}

// Requests the operators and the seam each saw during one call of operation.
template <class Operation>
std::pair<uint64_t, uint64_t> Requests(Operation operation) {
    t_seen = 0;
    stringloader::memory::g_pRefuse = &Count;
    allocation::Arm(0, allocation::EFailure::kOnce);
    operation();
    allocation::Disarm();
    stringloader::memory::g_pRefuse = nullptr;
    return {allocation::Counts().m_nAttempts, t_seen};
}

}  // namespace

TEST(AllocationSeam, SeesEveryAllocationTheLibraryMakes) {
    DefaultDirectoryReset reset;
    CTempDirectory dir;
    CStringLoader::SetDefaultDirectory(dir.Name().c_str());
    for (const SForm& form : kForms) {
        SCOPED_TRACE(form.m_pName);
        // An old file with an attribute gives Save something to carry over. The result of setxattr
        // is not needed: without the attribute the two counts must still agree.
        dir.Put(form.m_pName, TableBytes({W("old"), W("table")}, form.m_bEncoded));
        ::setxattr((dir / form.m_pName).c_str(), "user.origin", "editor", 6, 0);
        CStringLoader* pLoader = nullptr;
        CStringList* pList = MakeList({W("alpha"), W("beta"), W("gamma")});
        // Both strings are built before the measured calls, so that the lambdas pass plain
        // pointers and add no allocations of their own.
        const WString name = W(form.m_pName);
        const WString directory = dir.Name();
        // The braces evaluate their entries in order, so the calls run as listed while the array
        // is built: the first sets pLoader, the next ones use it, the last destroys it.
        const struct {
            const char* m_pLabel;
            std::pair<uint64_t, uint64_t> m_requests;
        } cases[] = {
            {"CreateStringLoader", Requests([&] { pLoader = CStringLoader::CreateStringLoader(name.c_str()); })},
            {"Load", Requests([&] { pLoader->Load(1); })},
            {"SetStringList", Requests([&] { pLoader->SetStringList(pList); })},
            {"Save", Requests([&] { pLoader->Save(1); })},
            {"SetDefaultDirectory", Requests([&] { CStringLoader::SetDefaultDirectory(directory.c_str()); })},
            {"DestroyStringLoader", Requests([&] { CStringLoader::DestroyStringLoader(&pLoader); })},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.m_requests.first, c.m_requests.second) << c.m_pLabel;
            // Guards against a match of 0 with 0, which would pass without testing anything;
            // destroying a loader is the one call allowed to request no memory.
            EXPECT_TRUE(c.m_requests.first > 0 || std::string(c.m_pLabel) == "DestroyStringLoader") << c.m_pLabel;
        }
        delete pList;
    }
}
