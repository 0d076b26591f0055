// Every system call inside the POSIX platform steps of a save, failed in turn with the errors it
// can give, and the save ended at each of them. The old file carries an ACL and a user
// attribute and is reached directly or through another user's link, and a crashed save's
// temporary file lies beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "call_recorder.h"
#include "posix_call_hook.h"
#include "posix_test_support.h"
#include "posix_write_variants.h"
#include "system_call_recorder.h"
#include "table_support.h"
#include "temp_directory.h"
#include "test_support.h"

namespace {

const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};
constexpr mode_t kMode = 0660;
const char kStale[] = ".stringloader-0123456789abcdef.tmp";  // after ".NAME"
const char kAcl[] = "system.posix_acl_access";
const char kUserAttribute[] = "user.origin";

// user::rw-, user:65534:rw-, group::r--, mask::rw-, other::---, in the kernel's form.
std::string AclBytes() {
    std::string bytes;
    const auto put = [&](uint32_t value, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);  // version
    const uint32_t kNone = 0xFFFFFFFFu;
    const uint32_t entries[][3] = {{0x01, 6, kNone}, {0x02, 6, 65534}, {0x04, 4, kNone}, {0x10, 6, kNone}, {0x20, 0, kNone}};
    for (const auto& e : entries) put(e[0], 2), put(e[1], 2), put(e[2], 4);
    return bytes;
}

std::string AttributeOf(const fs::path& path, const char* pName) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), pName, value, sizeof value);
    return n < 0 ? "<none>" : std::string(value, static_cast<size_t>(n));
}

struct SFault {
    const char* m_pCall;
    std::vector<int> m_errors;
};
const SFault kFaults[] = {
    {"open", {EACCES, ENOENT, EMFILE, ENOSPC, EINTR}},
    {"close", {EIO, EINTR}},
    {"write", {ENOSPC, EIO, EINTR}},
    {"fstat", {EACCES, EIO, EINTR}},
    {"lstat", {EACCES, EIO, EINTR}},
    {"stat", {EACCES, EIO, EINTR}},
    {"readlink", {EACCES, EIO}},
    {"fchown", {EPERM, EIO}},
    {"fchmod", {EPERM, EIO}},
    {"fsync", {EIO, ENOSPC, EINTR}},
    {"rename", {EACCES, ENOSPC, EIO, EINTR}},
    {"unlink", {EACCES, EIO}},
    {"flistxattr", {ENOTSUP, EIO}},
    {"fgetxattr", {EACCES, EIO}},
    {"fsetxattr", {EPERM, ENOSPC, ENOTSUP}},
    {"fremovexattr", {EPERM, EIO}},
    {"flock", {EWOULDBLOCK, ENOLCK, EINTR}},
    {"opendir", {EACCES, EMFILE}},
    {"readdir", {EIO}},
    {"closedir", {EIO}},
    {"fcntl", {EMFILE, EINTR}},
    {"geteuid", {}},  // cannot fail
    {"getpid", {}},   // cannot fail
    {"getentropy", {ENOSYS, EIO}},
    {"clock_gettime", {EINVAL}},
};
const std::vector<int>& ErrorsOf(const std::string& call) {
    for (const SFault& fault : kFaults) {
        if (call == fault.m_pCall) return fault.m_errors;
    }
    ADD_FAILURE() << "no errors listed for " << call;
    static const std::vector<int> kNone;
    return kNone;
}

// What a save does when one system call fails.
struct SExpected {
    bool m_bSaved;           // else errno is the failed call's
    bool m_bAcl;             // a saved file keeps the ACL...
    bool m_bUserAttribute;   // ...and the user attribute
    bool m_bStaleMayStay;    // the clean-up of crashed saves failed
};

// Where the kth call of a save that succeeds stands among its calls.
struct SPlace {
    size_t m_nRename;      // the rename that puts the new file in place
    size_t m_nTemporary;   // the temporary's close, the last before the rename
    size_t m_nCleanUp[2];  // the clean-up of crashed saves' temporaries: its opendir to its closedir
};

SPlace PlaceOf(const std::vector<SSystemCall>& calls) {
    SPlace place = {calls.size(), calls.size(), {calls.size(), calls.size()}};
    for (size_t k = 0; k < calls.size(); ++k) {
        const std::string& name = calls[k].m_name;
        if (name == "rename") place.m_nRename = k;
        if (name == "close" && place.m_nRename == calls.size()) place.m_nTemporary = k;
        if (name == "opendir" && place.m_nRename < k) place.m_nCleanUp[0] = k;
        if (name == "closedir" && place.m_nRename < k) place.m_nCleanUp[1] = k;
    }
    EXPECT_LT(place.m_nRename, calls.size());
    EXPECT_LT(place.m_nTemporary, place.m_nRename);
    EXPECT_LE(place.m_nCleanUp[0], place.m_nCleanUp[1]);
    EXPECT_LT(place.m_nCleanUp[1], calls.size());
    return place;
}

SExpected Expect(const std::vector<SSystemCall>& calls, const SPlace& place, size_t k, int error) {
    const SSystemCall& call = calls[k];
    const std::string& name = call.m_name;
    // Once the new file is in place, what follows is best effort.
    if (k > place.m_nRename) {
        return {true, true, true, place.m_nCleanUp[0] <= k && k <= place.m_nCleanUp[1]};
    }
    const bool bRetried = name != "close" && name != "fsync" && name != "rename" && name != "unlink";
    if (error == EINTR && (bRetried || name == "close")) return {true, true, true, false};
    // The old file's descriptor is only looked at; keeping our own owner is allowed.
    if ((name == "close" && k != place.m_nTemporary) || name == "fchown") return {true, true, true, false};
    // Without entropy or a clock the temporary's name is still unique.
    if (name == "getentropy" || name == "clock_gettime") return {true, true, true, false};
    // A lock the temporary file cannot take: a fresh name, or a file system without locks.
    if (name == "flock" && (error == EWOULDBLOCK || error == ENOLCK)) return {true, true, true, false};
    // A file system without attributes has none to carry.
    if (name == "flistxattr" && error == ENOTSUP) return {true, false, false, false};
    const bool bUser = call.m_subject.rfind("user.", 0) == 0;
    if ((name == "fgetxattr" || name == "fsetxattr") && bUser && (error == EPERM || error == EACCES || error == ENOTSUP))
        return {true, true, false, false};
    return {false, true, true, false};
}

constexpr int kCrashed = 42;

// The nth call of one system call ends the process, before the call or after it.
template <auto Member>
hook::COverrideBase* NewCrash(unsigned n, bool bAfter) {
    auto* pPrevious = (platform::posix::Table().*Member).m_pCurrent;
    unsigned count = 0;
    return new hook::Override<Member>([=](auto... args) mutable {
        const bool bHere = ++count == n;
        if (bHere && !bAfter) ::_exit(kCrashed);
        const auto result = pPrevious(args...);
        if (bHere) ::_exit(kCrashed);
        return result;
    });
}

std::unique_ptr<hook::COverrideBase> CrashAt(const std::string& call, unsigned n, bool bAfter) {
#define X(member, name) \
    if (call == name) return std::unique_ptr<hook::COverrideBase>(NewCrash<&platform::posix::SCalls::member>(n, bAfter));
    STRINGLOADER_POSIX_CALLS(X)
#undef X
    return nullptr;
}

struct STarget {
    const char* m_pLabel;
    bool m_bExists;
    bool m_bThroughLink;  // saved by the name of a link another user owns
    bool m_bAttributes;   // the old file has an ACL and a user attribute
    bool m_bNoEntropy;    // the system has no entropy source: the name comes from the clock
};
const STarget kTargets[] = {
    {"over an old file", true, false, true, false},
    {"over an old file without attributes", true, false, false, false},
    {"as a new file", false, false, false, false},
    {"through a link", true, true, true, false},
    {"over an old file, no entropy source", true, false, true, true},
};

// Every getentropy fails while one lives, when asked to. Made before the recorder and the
// faults, so that they see the calls it fails.
class CNoEntropy {
public:
    explicit CNoEntropy(bool bActive) {
        if (bActive) m_pFailure.reset(new hook::CFailSystemCallByName("getentropy", 0, ENOSYS));
    }

private:
    std::unique_ptr<hook::CFailSystemCallByName> m_pFailure;
};

class PosixSystemCallSweep : public ::testing::Test {
protected:
    void SetUp() override {
        CStringLoader::SetDefaultDirectory(m_dir.Name().c_str());
        m_dir.Put("probe", "");
        m_bAttributes = ::setxattr((m_dir / "probe").c_str(), kAcl, m_acl.data(), m_acl.size(), 0) == 0 &&
                        ::setxattr((m_dir / "probe").c_str(), kUserAttribute, "editor", 6, 0) == 0;
        if (!m_bAttributes) std::printf("%s keeps no ACLs or user attributes: swept without them\n", m_dir.Path().c_str());
        fs::remove(m_dir / "probe");
    }
    void TearDown() override { platform::posix::RestoreAll(); }

    std::string SavedName(const SForm& form, const STarget& target) const {
        return target.m_bThroughLink ? std::string("link-") + form.m_pName : form.m_pName;
    }
    std::string Stale(const SForm& form) const { return std::string(".") + form.m_pName + kStale; }

    void Prepare(const SForm& form, const STarget& target) const {
        for (const std::string& entry : m_dir.Entries()) fs::remove(m_dir / entry);
        m_dir.Put(Stale(form), "left by a crash");
        if (target.m_bThroughLink) {
            const fs::path link = m_dir / SavedName(form, target);
            fs::create_symlink(form.m_pName, link);
            if (::geteuid() == 0) {
                ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534));
            }
        }
        if (!target.m_bExists) return;
        const fs::path path = m_dir / form.m_pName;
        m_dir.Put(form.m_pName, TableBytes(kOld, form.m_bEncoded));
        ASSERT_EQ(0, ::chmod(path.c_str(), kMode));
        if (m_bAttributes && target.m_bAttributes) {
            ASSERT_EQ(0, ::setxattr(path.c_str(), kAcl, m_acl.data(), m_acl.size(), 0));
            ASSERT_EQ(0, ::setxattr(path.c_str(), kUserAttribute, "editor", 6, 0));
        }
    }
    std::vector<std::string> EntriesBefore(const SForm& form, const STarget& target) const {
        std::vector<std::string> entries = {Stale(form)};
        if (target.m_bExists) entries.push_back(form.m_pName);
        if (target.m_bThroughLink) entries.push_back(SavedName(form, target));
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    void ExpectOld(const SForm& form, const STarget& target) const {
        const fs::path path = m_dir / form.m_pName;
        EXPECT_EQ(target.m_bExists ? TableBytes(kOld, form.m_bEncoded) : "<none>", m_dir.Get(form.m_pName));
        if (target.m_bExists) {
            EXPECT_EQ(kMode, ModeOf(path.string()) & 07777);
            if (m_bAttributes) {
                EXPECT_EQ(target.m_bAttributes ? m_acl : "<none>", AttributeOf(path, kAcl));
                EXPECT_EQ(target.m_bAttributes ? "editor" : "<none>", AttributeOf(path, kUserAttribute));
            }
        }
        EXPECT_EQ(EntriesBefore(form, target), m_dir.Entries());
    }
    void ExpectNew(const SForm& form, const STarget& target, const SExpected& expected) const {
        const fs::path path = m_dir / form.m_pName;
        EXPECT_EQ(TableBytes(kNew, form.m_bEncoded), m_dir.Get(form.m_pName));
        EXPECT_EQ(target.m_bExists ? kMode : 0644, ModeOf(path.string()) & 07777);
        if (target.m_bExists && m_bAttributes) {
            const bool bAcl = target.m_bAttributes && expected.m_bAcl;
            EXPECT_EQ(bAcl ? m_acl : "<none>", AttributeOf(path, kAcl));
            EXPECT_EQ(target.m_bAttributes && expected.m_bUserAttribute ? "editor" : "<none>", AttributeOf(path, kUserAttribute));
        }
        std::vector<std::string> entries = m_dir.Entries();
        if (expected.m_bStaleMayStay) entries.erase(std::remove(entries.begin(), entries.end(), Stale(form)), entries.end());
        std::vector<std::string> wanted = {form.m_pName};
        if (target.m_bThroughLink) wanted.push_back(SavedName(form, target));
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(wanted, entries);
    }
    uint32_t Save(const SForm& form, const STarget& target) const {
        CLoaderHandle loader(W(SavedName(form, target).c_str()));
        loader.SetStrings(kNew);
        return loader->Save(5);
    }
    // The system calls of a save that succeeds, with its step and subject.
    std::vector<SSystemCall> Record(const SForm& form, const STarget& target) const {
        Prepare(form, target);
        CSystemCallRecorder recorder;
        EXPECT_EQ(5u, Save(form, target));
        return recorder.m_calls;
    }

    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CUmask m_umask{022};
    const std::string m_acl = AclBytes();
    bool m_bAttributes = false;
};

}  // namespace

// The families differ only in the name's form they hand over, and both hand POSIX the wide
// one: one family's saves are swept for both.
TEST_F(PosixSystemCallSweep, BothFamiliesMakeTheSameCalls) {
    const SForm& form = kForms[0];
    for (const STarget& target : kTargets) {
        SCOPED_TRACE(target.m_pLabel);
        const CNoEntropy entropy(target.m_bNoEntropy);
        std::vector<std::vector<std::string>> names;
        for (const auto& v : kWrites) {
            Prepare(form, target);
            CProbeLoader loader(W(SavedName(form, target).c_str()).c_str());
            std::string bytes = TableBytes(kNew, form.m_bEncoded);
            SMemoryBufferInfo info = {0, static_cast<uint32_t>(bytes.size()), reinterpret_cast<uint8_t*>(&bytes[0])};
            CSystemCallRecorder recorder;
            EXPECT_TRUE((loader.*v.m_pWrite)(&info));
            names.push_back(recorder.Names());
        }
        EXPECT_EQ(names[0], names[1]);
    }
}

TEST_F(PosixSystemCallSweep, FailedCallKeepsTheOldFileOrCompletesTheSave) {
    unsigned nTotal = 0;
    for (const SForm& form : kForms) {
        for (const STarget& target : kTargets) {
            const std::string label = std::string(form.m_pName) + " " + target.m_pLabel;
            SCOPED_TRACE(label);
            const CNoEntropy entropy(target.m_bNoEntropy);  // under every other override
            const std::vector<SSystemCall> calls = Record(form, target);
            ExpectNew(form, target, {true, true, true, false});
            const SPlace place = PlaceOf(calls);
            std::vector<std::string> names;
            for (const SSystemCall& call : calls) names.push_back(call.m_name);
            unsigned nRuns = 0;
            for (size_t k = 0; k < calls.size(); ++k) {
                const unsigned n = OccurrenceOf(names, k);
                for (int error : ErrorsOf(calls[k].m_name)) {
                    SCOPED_TRACE(calls[k].m_name + " #" + std::to_string(n) + " (" + calls[k].m_subject +
                                 "): " + std::strerror(error));
                    Prepare(form, target);
                    const SExpected expected = Expect(calls, place, k, error);
                    uint32_t result;
                    int cause;
                    {
                        hook::CFailSystemCallByName failure(calls[k].m_name.c_str(), n, error);
                        errno = 0;
                        result = Save(form, target);
                        cause = errno;
                        EXPECT_LE(n, failure.Calls());
                    }
                    ++nRuns;
                    if (expected.m_bSaved) {
                        EXPECT_EQ(5u, result);
                        ExpectNew(form, target, expected);
                    } else {
                        EXPECT_EQ(0u, result);
                        // The clean-up after the failed call leaves its errno for the caller.
                        EXPECT_EQ(error, cause) << std::strerror(cause);
                        ExpectOld(form, target);
                    }
                }
            }
            nTotal += nRuns;
            std::printf("system-call sweep: Save %s: %zu system calls, %u runs\n", label.c_str(), calls.size(), nRuns);
        }
    }
    std::printf("system-call sweep of the POSIX steps: %u runs\n", nTotal);
}

TEST_F(PosixSystemCallSweep, SaveEndedAtAnySystemCallLeavesTheOldOrTheNewFileAndTheNextSaveCleansUp) {
    unsigned nPoints = 0;
    for (const SForm& form : kForms) {
        for (const STarget& target : kTargets) {
            SCOPED_TRACE(std::string(form.m_pName) + " " + target.m_pLabel);
            const CNoEntropy entropy(target.m_bNoEntropy);
            const std::vector<SSystemCall> calls = Record(form, target);
            std::vector<std::string> names;
            for (const SSystemCall& call : calls) names.push_back(call.m_name);
            const size_t rename = std::find(names.begin(), names.end(), "rename") - names.begin();
            ASSERT_LT(rename, names.size());
            for (size_t k = 0; k < calls.size(); ++k) {
                const unsigned n = OccurrenceOf(names, k);
                for (bool bAfter : {false, true}) {
                    SCOPED_TRACE(std::string(bAfter ? "after " : "before ") + calls[k].m_name + " #" + std::to_string(n));
                    Prepare(form, target);
                    const int status = RunInChild([&] {
                        auto crash = CrashAt(calls[k].m_name, n, bAfter);
                        return crash == nullptr ? 10 : Save(form, target) == 5 ? 11 : 12;
                    });
                    ASSERT_EQ(kCrashed, status);
                    ++nPoints;
                    // Up to the rename the old file stands, whole; from the rename on, the new one.
                    if (k > rename || (k == rename && bAfter)) {
                        EXPECT_EQ(TableBytes(kNew, form.m_bEncoded), m_dir.Get(form.m_pName));
                        EXPECT_EQ(target.m_bExists ? kMode : 0644, ModeOf((m_dir / form.m_pName).string()) & 07777);
                        if (m_bAttributes && target.m_bAttributes) {
                            EXPECT_EQ(m_acl, AttributeOf(m_dir / form.m_pName, kAcl));
                        }
                    } else {
                        EXPECT_EQ(target.m_bExists ? TableBytes(kOld, form.m_bEncoded) : "<none>", m_dir.Get(form.m_pName));
                    }
                    // The next save leaves no temporary file, the crashed save's and the older one's alike.
                    EXPECT_EQ(5u, Save(form, target));
                    ExpectNew(form, target, {true, true, true, false});
                }
            }
        }
    }
    std::printf("crash sweep of the POSIX steps: %u crash points\n", nPoints);
}

// A system call the sweeps above never meet is never failed: each entry of the table must be
// made by one of the saves swept (or, for the read, by a load) and have its errors listed.
TEST_F(PosixSystemCallSweep, ReachesEveryEntryOfTheTable) {
    std::set<std::string> reached = {"read"};
    for (const STarget& target : kTargets) {
        const CNoEntropy entropy(target.m_bNoEntropy);
        for (const SSystemCall& call : Record(kForms[0], target)) reached.insert(call.m_name);
    }
    {
        CSystemCallRecorder recorder;
        CLoaderHandle loader(W(kForms[0].m_pName));
        EXPECT_NE(0u, loader->Load(1));
        for (const SSystemCall& call : recorder.m_calls) EXPECT_EQ(1u, reached.count(call.m_name)) << call.m_name;
    }
#define X(member, name)                                         \
    EXPECT_EQ(1u, reached.count(name)) << name " is not swept"; \
    if (std::string(name) != "read") ErrorsOf(name);
    STRINGLOADER_POSIX_CALLS(X)
#undef X
}
