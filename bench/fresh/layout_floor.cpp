// The layout floor: the least any implementation of the loader's data layout must do to load a
// plain table. The file is read whole into a zeroed buffer of the allocation rule (its size
// rounded up to four, plus four); then, for each string, one owned-string object, one buffer of
// 2L+2 bytes and one list node come from the global allocator, and the units are copied. Nothing
// of the library is used.
//
//   stringloader_layout_floor FILE      prints "milliseconds strings"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <list>
#include <new>

#include "fresh_table.h"

namespace {

// The shape of an owned string: a length and a pointer to its units.
struct SOwned {
    uint32_t m_nLength;
    char16_t* m_pUnits;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const double nStart = fresh::NowMs();
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) return 1;
    const size_t nSize = static_cast<size_t>(status.st_size);
    const size_t nPadded = ((nSize + 3) & ~size_t(3)) + 4;
    uint8_t* const pBuffer = new uint8_t[nPadded];
    std::memset(pBuffer, 0, nPadded);
    for (size_t nDone = 0; nDone < nSize;) {
        const ssize_t n = ::read(fd, pBuffer + nDone, nSize - nDone);
        if (n <= 0) return 1;
        nDone += static_cast<size_t>(n);
    }
    ::close(fd);

    std::list<SOwned*> list;
    const uint8_t* const pText = pBuffer + 2;
    const size_t nUnits = nSize < 2 ? 0 : (nSize - 2) / 2;
    size_t i = 0;
    for (;;) {
        while (i < nUnits && fresh::IsSeparator(fresh::UnitAt(pText, i))) ++i;
        if (i == nUnits || fresh::UnitAt(pText, i) == 0) break;
        size_t j = i;
        uint32_t unit = 0;
        while (j < nUnits && (unit = fresh::UnitAt(pText, j)) != 0 && !fresh::IsSeparator(unit)) ++j;
        const size_t nLength = j - i;
        SOwned* pOwned = new SOwned;
        pOwned->m_nLength = static_cast<uint32_t>(nLength);
        pOwned->m_pUnits = new char16_t[nLength + 1];
        std::memcpy(pOwned->m_pUnits, pText + 2 * i, 2 * nLength);
        pOwned->m_pUnits[nLength] = 0;
        list.push_back(pOwned);
        i = j;
    }
    delete[] pBuffer;
    const double nEnd = fresh::NowMs();
    return fresh::Report(nEnd - nStart, list.size());
}
