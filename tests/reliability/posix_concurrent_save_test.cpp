// Processes saving at once, each through a save's whole road: one table, or tables whose names
// share more than a temporary's name keeps of them. No save may fail for another's clean-up.
// Processes, not threads: a lock belongs to an open file, and the faults shown here lay in
// when a save lets go of its lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "posix_test_support.h"
#include "table_support.h"
#include "temp_directory.h"

namespace {

std::vector<WString> StringsOf(size_t process, int round) {
    return {W(("process" + std::to_string(process)).c_str()), W(("round" + std::to_string(round)).c_str())};
}

// Saves its table `rounds` times once the start pipe closes; the saves that failed.
int SaveRepeatedly(const std::string& name, size_t process, int rounds, int start) {
    char go;
    if (::read(start, &go, 1) != 0) return 255;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        CLoaderHandle loader(W(name.c_str()));
        loader.SetStrings(StringsOf(process, round));
        if (loader->Save(1) != 1) ++failures;
    }
    return std::min(failures, 254);
}

}  // namespace

TEST(PosixConcurrentSaves, NeverFailForAnotherSavesCleanUp) {
    const std::string longPrefix(240, 'x');
    const struct SCase {
        const char* m_pLabel;
        size_t m_nProcesses;
        std::vector<std::string> m_names;  // process i saves m_names[i % size]
        int m_nRounds;                     // saves by each process
    } cases[] = {
        {"two processes, one table", 2, {"t.txt"}, 1500},
        {"four processes, one table", 4, {"t.txt"}, 750},
        {"two tables whose names share 240 bytes", 4, {longPrefix + "A.txt", longPrefix + "B.txt"}, 750},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        DefaultDirectoryReset reset;
        CTempDirectory dir;
        CStringLoader::SetDefaultDirectory(dir.Name().c_str());
        int start[2];
        ASSERT_EQ(0, ::pipe(start));
        std::vector<pid_t> children;
        for (size_t i = 0; i < c.m_nProcesses; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(start[1]);
                ::_exit(SaveRepeatedly(c.m_names[i % c.m_names.size()], i, c.m_nRounds, start[0]));
            }
            ASSERT_GT(pid, 0);
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);  // all start at once
        int failures = 0;
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
            ASSERT_TRUE(WIFEXITED(status));
            failures += WEXITSTATUS(status);
        }
        EXPECT_EQ(0, failures) << "of " << c.m_nProcesses * static_cast<size_t>(c.m_nRounds) << " saves";

        // Each table holds one process's last save, and no temporary is left.
        std::vector<std::string> names = c.m_names;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, dir.Entries());
        for (size_t k = 0; k < c.m_names.size(); ++k) {
            CLoaderHandle loader(W(c.m_names[k].c_str()));
            ASSERT_NE(0u, loader->Load(1));
            const std::vector<WString> strings = Strings(*loader.Get());
            bool bOneOfTheLast = false;
            for (size_t i = k; i < c.m_nProcesses; i += c.m_names.size())
                bOneOfTheLast = bOneOfTheLast || strings == StringsOf(i, c.m_nRounds - 1);
            EXPECT_TRUE(bOneOfTheLast);
        }
    }
}
