// Extended attributes carry what the permission bits cannot: a POSIX ACL
// (system.posix_acl_access), security labels (security.*) and the user's own (user.*). They
// go onto the temporary file before the move, so the new file grants no more than the old one.
#include <cerrno>
#include <cstring>
#include <new>

#include "posix_calls.h"
#include "posix_replace.h"
#include "posix_support.h"
#include "memory/allocation.h"

namespace stringloader {
namespace platform {
namespace posix {

namespace {

constexpr size_t kMaxValueBytes = 65536;  // XATTR_SIZE_MAX
constexpr int kListAttempts = 4;
const char kAccessAcl[] = "system.posix_acl_access";

// The names that bear on who may reach the file: losing one could widen access.
bool BearsOnAccess(const char* pName) {
    return std::strncmp(pName, "system.", 7) == 0 || std::strncmp(pName, "security.", 9) == 0;
}

// A file system without extended attributes: it has none to carry.
bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// What the saver may not read or set (another's trusted.*, a user.* it may not read): left.
bool NotPermitted(int error) { return error == EPERM || error == EACCES || Unsupported(error); }


// The attribute names of fd, each ending in a zero byte, in a new buffer; *ppNames stays null
// when there are none.
int ListNames(int fd, char** ppNames, size_t* pnBytes) {
    *ppNames = nullptr;
    *pnBytes = 0;
    for (int attempt = 0; attempt < kListAttempts; ++attempt) {
        const ssize_t nBytes = Flistxattr(fd, nullptr, 0);
        if (nBytes < 0) return Unsupported(errno) ? 0 : errno;
        if (nBytes == 0) return 0;
        char* pNames = memory::NewArray<char>(static_cast<size_t>(nBytes));
        if (pNames == nullptr) return ENOMEM;
        const ssize_t nListed = Flistxattr(fd, pNames, static_cast<size_t>(nBytes));
        if (nListed >= 0) {
            *ppNames = pNames;
            *pnBytes = static_cast<size_t>(nListed);
            return 0;
        }
        const int error = errno;
        delete[] pNames;
        if (Unsupported(error)) return 0;
        if (error != ERANGE) return error;  // ERANGE: the list grew since it was measured
    }
    return ERANGE;
}

int CopyOne(int from, int to, const char* pName, uint8_t* pValue) {
    const ssize_t nValue = Fgetxattr(from, pName, pValue, kMaxValueBytes);
    if (nValue < 0) {
        if (errno == ENODATA) return 0;  // removed since it was listed
        return !BearsOnAccess(pName) && NotPermitted(errno) ? 0 : errno;
    }
    if (Fsetxattr(to, pName, pValue, static_cast<size_t>(nValue), 0) == 0) return 0;
    return !BearsOnAccess(pName) && NotPermitted(errno) ? 0 : errno;
}

}  // namespace

int CopyAttributes(int from, int to) {
    char* pNames = nullptr;
    size_t nBytes = 0;
    int error = ListNames(from, &pNames, &nBytes);
    if (error != 0) return error;
    bool bAcl = false;
    if (pNames != nullptr) {
        uint8_t* pValue = memory::NewArray<uint8_t>(kMaxValueBytes);
        if (pValue == nullptr) error = ENOMEM;
        for (size_t at = 0; error == 0 && at < nBytes; at += std::strlen(pNames + at) + 1) {
            bAcl = bAcl || std::strcmp(pNames + at, kAccessAcl) == 0;
            error = CopyOne(from, to, pNames + at, pValue);
        }
        delete[] pValue;
        delete[] pNames;
    }
    // A default ACL of the directory gave the new file entries the old one never had.
    if (error == 0 && !bAcl && Fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA && !Unsupported(errno)) {
        error = errno;
    }
    return error;
}

}  // namespace posix
}  // namespace platform
}  // namespace stringloader
