#include "report/report.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "system/system.h"

namespace strtable {

void ReportError(const std::string& subject, const std::string& reason) {
    const std::string line = "strtable: " + subject + ": " + reason + "\n";
    WriteText(stderr, line.data(), line.size());
}

namespace {

std::string g_subject;
void* g_pReserve = nullptr;

}  // namespace

void NoteSubject(const std::string& subject) { g_subject = subject; }

void ReserveMemoryForReport() {
    if (g_pReserve == nullptr) g_pReserve = std::malloc(256u << 10);
    // A thread's first exception takes memory of its own (with mingw-w64 its emulated
    // thread-local state, whose failure aborts): one thrown now, so that a bad_alloc can be later.
    try {
        throw 0;
    } catch (int) {
    }
}

void ReportOutOfMemory() {
    std::free(g_pReserve);
    g_pReserve = nullptr;
    std::fflush(stdout);
    try {
        if (g_subject.empty()) {
            std::fputs("strtable: out of memory\n", stderr);
        } else {
            ReportError(g_subject, "out of memory");
        }
    } catch (const std::bad_alloc&) {
        std::fputs("strtable: out of memory\n", stderr);
    }
}

}  // namespace strtable
