// The one progress hook of the exchange formats, apart from the rest so that a format alone (as a
// fuzz target builds it) has it too.
#include <utility>

#include "exchange/exchange.h"

namespace strtable {

namespace {

ProgressHook g_progress;

}  // namespace

void SetProgressHook(ProgressHook hook) { g_progress = std::move(hook); }

void ShowExchangeProgress(uint64_t done, uint64_t total, const char* pUnit) {
    if (g_progress) g_progress(done, total, pUnit);
}

}  // namespace strtable
