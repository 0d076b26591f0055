// Saves a two-string table with the name given, loads it back in a fresh loader, compares.
#include <cstdio>
#include <string>

#include "StringLoader.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::u16string name;
    for (const char* p = argv[1]; *p != 0; ++p) name.push_back(static_cast<unsigned char>(*p));
    const std::u16string strings[] = {u"Hello", u"Grüß"};

    CStringList list;  // through the host's own copy of the containers
    for (const std::u16string& s : strings) list.Insert(new CFixedString(s.c_str()), POSITION_END);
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
