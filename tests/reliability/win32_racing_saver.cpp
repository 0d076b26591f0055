// A process that saves and loads one table, round after round, while another does the same: each
// save writes strings of its own ("processP", "roundR"), each load must give some process's
// whole table.
//
//   win32_racing_saver DIRECTORY NAME FAMILY ROUNDS PROCESS
//
// FAMILY is the platform id (1: the 9x family as the tests model it). Each failed save or load
// is written on standard output with its last error. Exit status: the rounds' failures (at most
// 250), 255 on a usage error.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "table_support.h"
#include "win32_api_hook.h"

namespace {

WString Widen(const std::string& text) {
    WString out;
    for (char c : text) out.push_back(static_cast<SLWCHAR>(static_cast<unsigned char>(c)));
    return out;
}

bool IsWholeTable(const CStringLoader& loader) {
    const CStringList* pList = loader.GetStringList();
    if (pList == nullptr || pList->m_pChain == nullptr || pList->m_pChain->size() != 2) return false;
    const CFixedString* pFirst = pList->m_pChain->front();
    const CFixedString* pSecond = pList->m_pChain->back();
    const WString process = Widen("process"), round = Widen("round");
    return pFirst->m_nLength > process.size() && WString(pFirst->m_pString, process.size()) == process &&
           pSecond->m_nLength > round.size() && WString(pSecond->m_pString, round.size()) == round;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 255;
    const WString directory = Widen(argv[1]);
    if (!CStringLoader::SetDefaultDirectory(directory.c_str())) return 255;
    std::unique_ptr<CWindows9xSurface> pWindows9x;
    if (std::strcmp(argv[3], "1") == 0) pWindows9x.reset(new CWindows9xSurface);
    const int rounds = std::atoi(argv[4]);
    const std::string process = argv[5];
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            CLoaderHandle saver(Widen(argv[2]));
            saver.SetStrings({Widen("process" + process), Widen("round" + std::to_string(round))});
            ::SetLastError(0);
            if (saver->Save(1) != 1) {
                std::printf("round %d: save failed, error %lu\n", round, static_cast<unsigned long>(::GetLastError()));
                ++failures;
            }
        }
        CLoaderHandle loader(Widen(argv[2]));
        ::SetLastError(0);
        if (loader->Load(1) == 0) {
            std::printf("round %d: load failed, error %lu\n", round, static_cast<unsigned long>(::GetLastError()));
            ++failures;
        } else if (!IsWholeTable(*loader.Get())) {
            std::printf("round %d: load gave no whole table (%u strings)\n", round, loader->GetStringCount());
            ++failures;
        }
    }
    std::fflush(stdout);
    return std::min(failures, 250);
}
