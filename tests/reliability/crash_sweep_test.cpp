// A saving process that ends itself at each system call of the save: before the call, after it,
// and halfway through the write. The file it saved is then the old table or the new one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "posix_test_support.h"
#include "system_call_recorder.h"
#include "table_support.h"
#include "temp_directory.h"

namespace {

namespace posix = platform::posix;

// Sweeps a save over the system calls it makes. An undisturbed save is recorded first; then, for
// each recorded call, the directory is rebuilt and a child process saves with one call overridden
// so that it exits there, while the parent checks the target's bytes, its mode and any leftover
// file, and saves again. Ending a process doesn't lose data the kernel already holds, so the
// flushes around the rename, which matter when the whole machine stops, are checked separately by
// the order of the recorded calls.
constexpr int kCrashed = 42;
// The child's save ran to its end, so the override never ended it. The value differs from 10 and
// 11, the child's other failures, so the status says what happened.
constexpr int kCompleted = 3;

enum class EWhen { kBefore, kAfter, kMidway };
const char* WhenLabel(EWhen when) {
    return when == EWhen::kBefore ? "before" : when == EWhen::kAfter ? "after" : "midway";
}

// The nth call of one entry ends the process.
template <auto Member>
hook::COverrideBase* NewCrash(unsigned n, EWhen when) {
    // Taken before the override goes in, so the lambda calls the function that was there and not
    // itself.
    auto* pPrevious = (posix::Table().*Member).m_pCurrent;
    // Copied into the mutable lambda, so it counts on from call to call, for this one entry only;
    // hence n must be the occurrence among calls of the same name.
    unsigned count = 0;
    return new hook::Override<Member>([=](auto... args) mutable {
        const bool bHere = ++count == n;
        // _exit runs no destructors or exit handlers, so the child can't tidy up its temporary
        // file on the way out.
        if (bHere && when == EWhen::kBefore) ::_exit(kCrashed);
        const auto result = pPrevious(args...);
        if (bHere) ::_exit(kCrashed);
        return result;
    });
}

// The nth write puts out the first half of its bytes, then the process ends.
hook::COverrideBase* NewCrashMidWrite(unsigned n) {
    auto* pPrevious = posix::Table().Write.m_pCurrent;
    unsigned count = 0;
    return new hook::Override<&posix::SCalls::Write>([=](int fd, const void* pBuffer, size_t nBytes) mutable -> ssize_t {
        if (++count != n) return pPrevious(fd, pBuffer, nBytes);
        pPrevious(fd, pBuffer, nBytes / 2);
        ::_exit(kCrashed);
    });
}

std::unique_ptr<hook::COverrideBase> CrashAt(const std::string& call, unsigned n, EWhen when) {
    if (when == EWhen::kMidway) return std::unique_ptr<hook::COverrideBase>(NewCrashMidWrite(n));
// NewCrash needs its member at compile time and the recorder gives only a name, so the list
// expands to one comparison per entry. An unlisted name falls through to null, and the child then
// returns 10.
#define X(member, name) \
    if (call == name) return std::unique_ptr<hook::COverrideBase>(NewCrash<&posix::SCalls::member>(n, when));
    STRINGLOADER_POSIX_CALLS(X)
#undef X
    return nullptr;
}

const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};
const std::vector<WString> kNext = {W("after"), W("the"), W("crash")};
// Differs from 0644, which a new file is expected to get under the umask 022, so a replacement
// that lost the old file's mode shows.
constexpr mode_t kMode = 0604;

class CrashSweep : public ::testing::Test {
protected:
    void SetUp() override { CStringLoader::SetDefaultDirectory(m_dir.Name().c_str()); }

    void Prepare(const SForm& form, bool bExists) const {
        for (const std::string& entry : m_dir.Entries()) fs::remove(m_dir / entry);
        if (!bExists) return;
        m_dir.Put(form.m_pName, TableBytes(kOld, form.m_bEncoded));
        ASSERT_EQ(0, ::chmod((m_dir / form.m_pName).c_str(), kMode));
    }
    static uint32_t Save(const SForm& form, const std::vector<WString>& strings) {
        CLoaderHandle loader(W(form.m_pName));
        loader.SetStrings(strings);
        // On success Save gives back the 5 it was passed, which the callers compare with.
        return loader->Save(5);
    }

    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CUmask m_umask{022};
};

}  // namespace

TEST_F(CrashSweep, DataIsFlushedBeforeTheMoveAndTheDirectoryAfterIt) {
    for (const SForm& form : kForms) {
        SCOPED_TRACE(form.m_pName);
        Prepare(form, true);
        CSystemCallRecorder recorder;
        ASSERT_EQ(5u, Save(form, kNew));
        const int write = recorder.IndexOf("write");
        const int flush = recorder.IndexOf("fsync");
        const int move = recorder.IndexOf("rename");
        const int directory = recorder.IndexOf("fsync", 2);
        ASSERT_TRUE(write >= 0 && flush >= 0 && move >= 0 && directory >= 0);
        const int fd = recorder.m_calls[write].m_fd;
        int close = -1;
        // The save closes the directory's descriptor too, so the close looked for must carry the
        // written file's fd and lie before the rename. If none does, close stays -1 and the order
        // check below fails.
        for (int i = flush; i < move && close < 0; ++i) {
            if (recorder.m_calls[i].m_name == "close" && recorder.m_calls[i].m_fd == fd) close = i;
        }
        EXPECT_LT(write, flush);
        EXPECT_LT(flush, close);
        EXPECT_LT(close, move);
        EXPECT_LT(move, directory);
        // The flush is of the file written, and the whole save writes once and flushes it once.
        EXPECT_EQ(fd, recorder.m_calls[flush].m_fd);
        EXPECT_EQ(-1, recorder.IndexOf("write", 2));
        EXPECT_EQ(-1, recorder.IndexOf("fsync", 3));
        // The directory's flush is the save's last step: then its descriptor closes.
        EXPECT_EQ(directory + 2, static_cast<int>(recorder.m_calls.size()));
        EXPECT_EQ("close", recorder.m_calls.back().m_name);
    }
}

TEST_F(CrashSweep, TargetHoldsTheOldOrTheNewTableAndTheNextSaveSucceeds) {
    unsigned nPoints = 0;
    unsigned nLeftBehind = 0;
    for (const SForm& form : kForms) {
        const std::string oldBytes = TableBytes(kOld, form.m_bEncoded);
        const std::string newBytes = TableBytes(kNew, form.m_bEncoded);
        for (bool bExists : {true, false}) {
            SCOPED_TRACE(std::string(form.m_pName) + (bExists ? " over an old file" : " as a new file"));
            std::vector<std::string> calls;
            Prepare(form, bExists);
            {
                CSystemCallRecorder recorder;
                ASSERT_EQ(5u, Save(form, kNew));
                calls = recorder.Names();
            }
            const int move = static_cast<int>(std::find(calls.begin(), calls.end(), "rename") - calls.begin());
            for (size_t k = 0; k < calls.size(); ++k) {
                // The second fsync in the list, for example, gives n = 2 however many other calls
                // lie between.
                const unsigned n = OccurrenceOf(calls, k);
                for (EWhen when : {EWhen::kBefore, EWhen::kAfter, EWhen::kMidway}) {
                    if (when == EWhen::kMidway && calls[k] != "write") continue;
                    SCOPED_TRACE(std::string(WhenLabel(when)) + " " + calls[k] + " #" + std::to_string(n));
                    Prepare(form, bExists);
                    const int status = RunInChild([&] {
                        auto crash = CrashAt(calls[k], n, when);
                        if (!crash) return 10;
                        return Save(form, kNew) == 5 ? kCompleted : 11;
                    });
                    ASSERT_EQ(kCrashed, status);
                    ++nPoints;
                    // Up to the rename the old file stands; from the rename on, the new one.
                    const bool bMoved = static_cast<int>(k) > move || (static_cast<int>(k) == move && when == EWhen::kAfter);
                    const std::string expected = bMoved ? newBytes : bExists ? oldBytes : "<none>";
                    EXPECT_EQ(expected, m_dir.Get(form.m_pName));
                    if (bMoved || bExists) {
                        EXPECT_EQ(bExists ? kMode : 0644, ModeOf((m_dir / form.m_pName).string()) & 07777);
                    }
                    // Counts files besides the target. If a target that should exist were the only
                    // thing missing, 0 - 1 would wrap round to a huge unsigned value and fail the
                    // limit below.
                    const size_t nFiles = m_dir.Entries().size() - (expected == "<none>" ? 0 : 1);
                    nLeftBehind += nFiles == 0 ? 0 : 1;
                    EXPECT_LE(nFiles, 1u);  // at most the one temporary file of the save
                    // Whatever the crash left, the next save replaces the file and removes the
                    // crashed save's temporary file.
                    EXPECT_EQ(5u, Save(form, kNext));
                    EXPECT_EQ(TableBytes(kNext, form.m_bEncoded), m_dir.Get(form.m_pName));
                    EXPECT_EQ(std::vector<std::string>{form.m_pName}, m_dir.Entries());
                }
            }
        }
    }
    std::printf("crash sweep: %u crash points, %u left a temporary file behind\n", nPoints, nLeftBehind);
}
