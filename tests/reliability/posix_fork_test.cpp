// A child forked while other threads make and destroy loaders can make and destroy its own: the
// library holds no lock a fork could copy held.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "table_support.h"

namespace {

// A loader of nCount strings, read far from both ends so that it builds its index, destroyed.
bool MakeReadAndDestroy(uint32_t nCount) {
    std::vector<WString> strings;
    for (uint32_t i = 0; i < nCount; ++i) strings.push_back(W(("f" + std::to_string(i)).c_str()));
    CLoaderHandle loader(W("fork.txt"));
    loader.SetStrings(strings);
    return loader->GetAt(nCount / 2) != nullptr && loader->GetStringCount() == nCount;
}

// The child's status, or -1 when it has not ended within the time given (it is then killed).
int WaitFor(pid_t child, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

}  // namespace

TEST(PosixFork, ChildOfThreadsMakingLoadersMakesItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's own allocator can be copied locked into a child while other threads allocate";
#endif
    std::atomic<bool> stop{false};
    std::vector<std::thread> churners;
    for (int k = 0; k < 2; ++k) {
        churners.emplace_back([&stop] {
            // Loaders kept alive beside those made and destroyed, as a host's are.
            std::vector<std::unique_ptr<CLoaderHandle>> kept;
            for (int i = 0; i < 1000; ++i) kept.emplace_back(new CLoaderHandle(W("kept.txt")));
            while (!stop.load()) CLoaderHandle churned(W("churned.dat"));
        });
    }
    int hung = 0, failed = 0;
    for (int i = 0; i < 30; ++i) {
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) _exit(MakeReadAndDestroy(200) ? 0 : 1);
        const int status = WaitFor(child, std::chrono::seconds(5));
        if (status == -1) ++hung;
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    stop.store(true);
    for (std::thread& churner : churners) churner.join();
    EXPECT_EQ(0, hung) << "children that never ended";
    EXPECT_EQ(0, failed);
}
