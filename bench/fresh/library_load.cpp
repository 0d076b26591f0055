// The library loading a table in a process of its own, through the shared library as a host
// loads it. Prints "milliseconds strings" for the part the mode names:
//
//   stringloader_fresh_load load FILE      Load into a fresh loader, the heap as the process began
//   stringloader_fresh_load warm FILE      a second Load, after one load and destroy of the table
//   stringloader_fresh_load destroy FILE   DestroyStringLoader of the loaded loader
//   stringloader_fresh_load whole FILE     load and destroy; the caller times the whole process
#include <cstring>
#include <string>

#include "StringLoader.h"
#include "fresh_table.h"

namespace {

CStringLoader* Loaded(const std::basic_string<SLWCHAR>& name, double* pMs) {
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(name.c_str());
    const double nStart = fresh::NowMs();
    const uint32_t nResult = pLoader == nullptr ? 0 : pLoader->Load(1);
    *pMs = fresh::NowMs() - nStart;
    if (nResult == 0) CStringLoader::DestroyStringLoader(&pLoader);
    return pLoader;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    std::basic_string<SLWCHAR> name;
    for (const char* p = argv[2]; *p != 0; ++p) name.push_back(static_cast<SLWCHAR>(static_cast<unsigned char>(*p)));

    double nMs = 0;
    if (mode == "warm") {
        CStringLoader* pFirst = Loaded(name, &nMs);
        if (pFirst == nullptr) return 1;
        CStringLoader::DestroyStringLoader(&pFirst);
    }
    CStringLoader* pLoader = Loaded(name, &nMs);
    if (pLoader == nullptr) return 1;
    const size_t nStrings = pLoader->GetStringCount();
    if (mode == "destroy") {
        const double nStart = fresh::NowMs();
        CStringLoader::DestroyStringLoader(&pLoader);
        nMs = fresh::NowMs() - nStart;
    }
    CStringLoader::DestroyStringLoader(&pLoader);
    return fresh::Report(nMs, nStrings);
}
