/*
 * Sends UTF-8 to standard output through WriteText. The Print calls return nothing: a failure is
 * only remembered, so a command must end with FinishOutput to learn that output was lost.
 */
#include "report/output.h"

#include <cstdio>

#include "report/report.h"
#include "system/system.h"

namespace strtable {

namespace {

bool g_failed = false;  // a console write failed, which the stream does not remember

}  // namespace

void Print(const std::string& utf8) { Print(utf8.data(), utf8.size()); }

void Print(const char* pUtf8, size_t size) {
    if (!WriteText(stdout, pUtf8, size)) g_failed = true;
}

void Print(std::string* pUtf8) {
    Print(*pUtf8);
    pUtf8->clear();
}

void AppendExact(const std::string& file, size_t index, UnitsView text, std::string* pOut) {
    // One warning a string, however many surrogates it holds; the text is still added.
    size_t lone = 0;
    AppendUtf8(text, pOut, &lone);
    if (lone > 0)
        ReportError(file, "string " + std::to_string(index) + " holds a lone surrogate, written as U+FFFD");
}

void PrintExact(const std::string& file, size_t index, UnitsView text) {
    std::string out;
    AppendExact(file, index, text, &out);
    Print(out);
}

bool FinishOutput() {
    // The flush comes first, since buffered bytes may fail only then; g_failed, once set, stays
    // set.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && !g_failed) return true;
    const std::string cause = LastErrorCause();
    ReportError("standard output", cause.empty() ? "could not be written" : cause);
    return false;
}

}  // namespace strtable
