// Saves and loads on each family's own calls: the 9x family with only the calls it has (its
// MoveFileEx and security calls fail as its stubs do), the NT family keeping the old file's
// attributes.
#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "loader/transfer_steps.h"
#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_scratch_directory.h"

namespace {

const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};

std::string OldBytes() { return TableBytes(kOld, false); }
std::string NewBytes() { return TableBytes(kNew, false); }

// A replace or a read by one name form, as the transfer variants make them.
class CTransfer {
public:
    CTransfer(const std::wstring& path, bool bWide, uint32_t family)
        : m_wide(path), m_narrow(Narrow(path)), m_bWide(bWide), m_family(family) {}

    stringloader::STransferName Name() const {
        return {m_bWide ? reinterpret_cast<const SLWCHAR*>(m_wide.c_str()) : nullptr,
                m_bWide ? nullptr : m_narrow.c_str(), m_family};
    }
    bool Save(const std::string& bytes) const {
        std::string copy = bytes;
        SMemoryBufferInfo info = {0, static_cast<uint32_t>(copy.size()), reinterpret_cast<uint8_t*>(&copy[0])};
        return stringloader::ReplaceWholeFile(Name(), &info);
    }
    // The bytes read, or "<failed>".
    std::string Load() const {
        SMemoryBufferInfo info = {0, 0, nullptr};
        const bool bRead = stringloader::ReadWholeFile(Name(), &info);
        std::string bytes = bRead ? std::string(reinterpret_cast<char*>(info.pBuffer), info.nSize) : "<failed>";
        delete[] info.pBuffer;
        return bytes;
    }

private:
    std::wstring m_wide;
    std::string m_narrow;
    bool m_bWide;
    uint32_t m_family;
};

const char* FormLabel(bool bWide) { return bWide ? "wide" : "narrow"; }

// The other files of the folder: a temporary or a backup left behind.
std::vector<std::wstring> Others(const CScratchDirectory& scratch, const std::wstring& name) {
    std::vector<std::wstring> others;
    for (const std::wstring& entry : scratch.Entries()) {
        if (entry != name) others.push_back(entry);
    }
    return others;
}

bool IsBackupOf(const std::wstring& entry, const std::wstring& name) {
    return entry.size() == name.size() + 13 && entry.compare(0, name.size() + 1, name + L"~") == 0 &&
           entry.compare(entry.size() - 4, 4, L".bak") == 0;
}

}  // namespace

TEST(Windows9xSurface, LoadAndSaveUseOnlyTheCallsTheFamilyHas) {
    enum EOperation { kLoad, kSaveOver, kSaveNew };
    struct SCase {
        const char* m_pLabel;
        EOperation m_operation;
        uint32_t m_procedure;  // the family whose replace runs
    } cases[] = {
        {"load", kLoad, platform::kPlatformWindows},
        {"save over an old file", kSaveOver, platform::kPlatformWindows},
        {"save as a new file", kSaveNew, platform::kPlatformWindows},
        // The NT replace on this surface: what every save did before the family had its own.
        {"NT replace over an old file", kSaveOver, platform::kPlatformNT},
        {"NT replace as a new file", kSaveNew, platform::kPlatformNT},
    };
    for (const SCase& c : cases) {
        for (bool bWide : {true, false}) {
            SCOPED_TRACE(std::string(c.m_pLabel) + ", " + FormLabel(bWide) + " name");
            CScratchDirectory scratch;
            const std::wstring path = scratch.File(L"names.txt");
            if (c.m_operation != kSaveNew) {
                ASSERT_TRUE(WriteWholeFile(path, OldBytes()));
            }
            CWindows9xSurface windows9x;
            const CTransfer transfer(path, bWide, c.m_procedure);
            if (c.m_operation == kLoad) {
                EXPECT_EQ(OldBytes(), transfer.Load());
            } else if (c.m_procedure == platform::kPlatformNT) {
                EXPECT_FALSE(transfer.Save(NewBytes()));
                EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());
                EXPECT_EQ(c.m_operation == kSaveOver ? OldBytes() : "<missing>", ReadWholeFile(path));
            } else {
                EXPECT_TRUE(transfer.Save(NewBytes()));
                EXPECT_EQ(NewBytes(), ReadWholeFile(path));
                EXPECT_EQ(0u, windows9x.MissingCalls());
            }
            EXPECT_TRUE(Others(scratch, L"names.txt").empty());
        }
    }
}

// The loader itself with id 1: the read by the narrow name, the write by the wide one.
TEST(Windows9xSurface, LoaderSavesAndLoadsBothForms) {
    for (const SForm& form : kForms) {
        for (bool bExists : {true, false}) {
            SCOPED_TRACE(std::string(form.m_pName) + (bExists ? " over an old file" : " as a new file"));
            CScratchDirectory scratch;
            DefaultDirectoryReset reset;
            ASSERT_TRUE(CStringLoader::SetDefaultDirectory(reinterpret_cast<const SLWCHAR*>(scratch.Path().c_str())));
            const std::wstring path = scratch.File(std::wstring(form.m_pName, form.m_pName + std::strlen(form.m_pName)));
            if (bExists) {
                ASSERT_TRUE(WriteWholeFile(path, TableBytes(kOld, form.m_bEncoded)));
            }
            CWindows9xSurface windows9x;
            {
                CLoaderHandle loader(W(form.m_pName));
                loader.SetStrings(kNew);
                EXPECT_EQ(5u, loader->Save(5));
            }
            EXPECT_EQ(TableBytes(kNew, form.m_bEncoded), ReadWholeFile(path));
            CLoaderHandle loader(W(form.m_pName));
            EXPECT_NE(0u, loader->Load(1));
            EXPECT_EQ(kNew, Strings(*loader.Get()));
            EXPECT_EQ(0u, windows9x.MissingCalls());
            EXPECT_EQ(1u, scratch.Entries().size());
        }
    }
}

// Each step of the 9x replace failed: the old table stays under the target's name (or, when
// even the move back fails, under the backup's), and the error is the failed step's.
TEST(Windows9xSurface, FailedStepsLeaveTheOldTable) {
    enum EOutcome { kOldInPlace, kOldAsBackup, kNewWithBackup };
    struct SCase {
        const char* m_pEntry;  // without its A or W
        unsigned m_n;
        unsigned m_nAlso;      // a later call of the same entry failed too, or 0
        DWORD m_error;
        EOutcome m_outcome;
    } cases[] = {
        {"GetFileAttributes", 1, 0, ERROR_ACCESS_DENIED, kOldInPlace},
        {"SetFileAttributes", 1, 0, ERROR_DISK_FULL, kOldInPlace},
        {"MoveFile", 1, 0, ERROR_WRITE_PROTECT, kOldInPlace},       // the old file to the backup
        {"MoveFile", 2, 0, ERROR_DISK_FULL, kOldInPlace},           // the new one into place
        {"MoveFile", 2, 3, ERROR_ACCESS_DENIED, kOldAsBackup},      // ...and the backup back
        {"DeleteFile", 1, 0, ERROR_ACCESS_DENIED, kNewWithBackup},  // the backup
    };
    for (const SCase& c : cases) {
        for (bool bWide : {true, false}) {
            const std::string entry = std::string(c.m_pEntry) + (bWide ? "W" : "A");
            SCOPED_TRACE(entry + " #" + std::to_string(c.m_n) + (c.m_nAlso ? " and #" + std::to_string(c.m_nAlso) : ""));
            CScratchDirectory scratch;
            const std::wstring path = scratch.File(L"names.txt");
            ASSERT_TRUE(WriteWholeFile(path, OldBytes()));
            CWindows9xSurface windows9x;
            bool bSaved;
            DWORD error;
            {
                CFailApiNthByName fault(entry, c.m_n, c.m_error);
                std::unique_ptr<CFailApiNthByName> pAlso;
                if (c.m_nAlso != 0) pAlso.reset(new CFailApiNthByName(entry, c.m_nAlso, c.m_error));
                ASSERT_TRUE(fault.IsKnown());
                ::SetLastError(0);
                bSaved = CTransfer(path, bWide, platform::kPlatformWindows).Save(NewBytes());
                error = ::GetLastError();
                EXPECT_GE(fault.Calls(), c.m_n);
            }
            const std::vector<std::wstring> others = Others(scratch, L"names.txt");
            switch (c.m_outcome) {
                case kOldInPlace:
                    EXPECT_FALSE(bSaved);
                    EXPECT_EQ(c.m_error, error);
                    EXPECT_EQ(OldBytes(), ReadWholeFile(path));
                    EXPECT_TRUE(others.empty());
                    break;
                case kOldAsBackup:
                    EXPECT_FALSE(bSaved);
                    EXPECT_EQ(c.m_error, error);
                    EXPECT_EQ("<missing>", ReadWholeFile(path));
                    ASSERT_EQ(1u, others.size());
                    EXPECT_TRUE(IsBackupOf(others[0], L"names.txt"));
                    EXPECT_EQ(OldBytes(), ReadWholeFile(scratch.File(others[0])));
                    break;
                case kNewWithBackup:
                    EXPECT_TRUE(bSaved);
                    EXPECT_EQ(NewBytes(), ReadWholeFile(path));
                    ASSERT_EQ(1u, others.size());
                    EXPECT_TRUE(IsBackupOf(others[0], L"names.txt"));
                    EXPECT_EQ(OldBytes(), ReadWholeFile(scratch.File(others[0])));
                    break;
            }
            EXPECT_EQ(0u, windows9x.MissingCalls());
        }
    }
}

// The new file takes the old one's hidden and system marks on both families, and is marked for
// archiving: its content has not been backed up. A read-only file is not replaced. (Wine keeps
// the hidden, system and read-only marks of a file; it reports every file as one to archive and
// drops the not-indexed mark, so those two cannot be seen kept here.)
TEST(Win32Replace, NewFileKeepsTheOldFilesAttributes) {
    const DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
    struct SCase {
        DWORD m_old;
        bool m_bSaved;
    } cases[] = {
        {FILE_ATTRIBUTE_NORMAL, true},
        {FILE_ATTRIBUTE_HIDDEN, true},
        {FILE_ATTRIBUTE_SYSTEM, true},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
    };
    for (uint32_t family : kFamilies) {
        for (bool bWide : {true, false}) {
            for (const SCase& c : cases) {
                SCOPED_TRACE(std::string(FamilyLabel(family)) + ", " + FormLabel(bWide) + " name, old attributes " +
                             std::to_string(c.m_old));
                CScratchDirectory scratch;
                const std::wstring path = scratch.File(L"names.txt");
                ASSERT_TRUE(WriteWholeFile(path, OldBytes()));
                ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.m_old));
                std::unique_ptr<CWindows9xSurface> pWindows9x;
                if (family == platform::kPlatformWindows) pWindows9x.reset(new CWindows9xSurface);
                EXPECT_EQ(c.m_bSaved, CTransfer(path, bWide, family).Save(NewBytes()));
                EXPECT_EQ(c.m_bSaved ? NewBytes() : OldBytes(), ReadWholeFile(path));
                const DWORD now = GetFileAttributesW(path.c_str());
                EXPECT_EQ(c.m_old & kKept, now & kKept);
                if (c.m_bSaved) {
                    EXPECT_NE(0u, now & FILE_ATTRIBUTE_ARCHIVE);
                }
                EXPECT_TRUE(Others(scratch, L"names.txt").empty());
            }
        }
    }
}

namespace {

// The file's access control list as text, or "<none>".
std::wstring AccessList(const std::wstring& path) {
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<char> descriptor(needed == 0 ? 1 : needed);
    LPWSTR pText = nullptr;
    if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &pText, nullptr)) {
        return L"<none>";
    }
    std::wstring text(pText);
    LocalFree(pText);
    return text;
}

bool SetAccessList(const std::wstring& path, const wchar_t* pText) {
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(pText, SDDL_REVISION_1, &pDescriptor, nullptr)) {
        return false;
    }
    const BOOL bSet = SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, pDescriptor);
    LocalFree(pDescriptor);
    return bSet != 0;
}

}  // namespace

// The NT family's new file has the old one's access list, not the one a new file gets. Wine
// keeps a list as the file's POSIX permission bits, so a list that lets everyone write (a new
// file's lets them read) shows the difference.
TEST(Win32Replace, NewFileKeepsTheOldFilesAccessList) {
    for (bool bWide : {true, false}) {
        SCOPED_TRACE(FormLabel(bWide));
        CScratchDirectory scratch;
        const std::wstring fresh = scratch.File(L"fresh.txt");
        const std::wstring path = scratch.File(L"names.txt");
        ASSERT_TRUE(WriteWholeFile(fresh, ""));
        ASSERT_TRUE(WriteWholeFile(path, OldBytes()));
        ASSERT_TRUE(SetAccessList(path, L"D:(A;;FA;;;WD)"));
        const std::wstring old = AccessList(path);
        ASSERT_NE(AccessList(fresh), old);

        ASSERT_TRUE(CTransfer(path, bWide, platform::kPlatformNT).Save(NewBytes()));
        EXPECT_EQ(NewBytes(), ReadWholeFile(path));
        EXPECT_EQ(old, AccessList(path));
    }
}
