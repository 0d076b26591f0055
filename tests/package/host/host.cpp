// Saves a two-string table with the name given, loads it back in a fresh loader, compares.
#include <cstdio>
#include <string>

#include "StringLoader.h"

typedef std::basic_string<SLWCHAR> Units;  // wchar_t on Windows, char16_t elsewhere

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Units name;
    for (const char* p = argv[1]; *p != 0; ++p) name.push_back(static_cast<unsigned char>(*p));
    const SLWCHAR kHello[] = {'H', 'e', 'l', 'l', 'o', 0};
    const SLWCHAR kGruss[] = {'G', 'r', 0xFC, 0xDF, 0};  // Grüß
    const Units strings[] = {kHello, kGruss};

    CStringList list;  // through the host's own copy of the containers
    for (const Units& s : strings) list.Insert(new CFixedString(s.c_str()), POSITION_END);
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(name.c_str());
    pLoader->SetStringList(&list);
    const bool saved = pLoader->Save(1) == 1;
    CStringLoader::DestroyStringLoader(&pLoader);

    pLoader = CStringLoader::CreateStringLoader(name.c_str());
    bool same = saved && pLoader->Load(1) != 0 && pLoader->GetStringCount() == 2;
    for (uint32_t i = 0; same && i < 2; ++i) same = strings[i] == pLoader->GetAt(i);
    std::printf("%u strings: %s\n", static_cast<unsigned>(pLoader->GetStringCount()), same ? "ok" : "wrong");
    CStringLoader::DestroyStringLoader(&pLoader);
    return same ? 0 : 1;
}
