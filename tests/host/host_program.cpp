// Creates, loads, reads, replaces, saves and destroys through the exported interface alone.
#include <cstdio>
#include <filesystem>
#include <string>

#include "StringLoader.h"

namespace {

typedef std::basic_string<SLWCHAR> WString;

int g_failures = 0;

// Counts a failure and goes on, so a caller that needs the condition to hold has to test it again,
// as RoundTrip does for a null writer.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::printf("FAILED: %s\n", what);
        ++g_failures;
    }
}

// Turns each char into one unit without decoding, which is right for the ASCII names and texts
// used here.
WString Widen(const std::string& s) { return WString(s.begin(), s.end()); }

// The counts are compared first, so the loop stays within both lists. A null text from the loader
// counts as a difference; the elements of list itself must not be null.
bool SameStrings(const CStringLoader* loader, const CStringList& list) {
    if (loader->GetStringCount() != list.m_nCount) return false;
    for (uint32_t i = 0; i < list.m_nCount; ++i) {
        const SLWCHAR* p = loader->GetAt(i);
        if (p == nullptr || WString(p) != WString(list.GetAt(i)->m_pString)) return false;
    }
    return true;
}

void RoundTrip(const char* name) {
    CStringList list;
    for (const char* text : {"first", "second", "third"}) {
        list.Insert(new CFixedString(Widen(text).c_str()), POSITION_END);
    }

    CStringLoader* writer = CStringLoader::CreateStringLoader(Widen(name).c_str());
    Check(writer != nullptr, "create a loader");
    if (writer == nullptr) return;
    writer->SetStringList(&list);
    Check(SameStrings(writer, list), "the loader holds a copy of the host's list");
    Check(writer->Save(42) == 42, "save returns the caller's value");
    CStringLoader::DestroyStringLoader(&writer);
    Check(writer == nullptr, "destroy clears the pointer");

    // A second loader starts without the host's list, so strings that match can only have come
    // through the saved file.
    CStringLoader* reader = CStringLoader::CreateStringLoader(Widen(name).c_str());
    Check(reader->Load(1) != 0, "load the saved file");
    Check(SameStrings(reader, list), "the loaded strings are the saved ones");
    const CStringList* held = reader->GetStringList();
    Check(held != nullptr && held->m_nCount == 3 && held->GetAt(2) != nullptr, "read the held list");
    CStringLoader::DestroyStringLoader(&reader);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: host_program DIRECTORY\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
#if defined(_WIN32)
    const WString directory = std::filesystem::absolute(argv[1]).wstring();
#else
    const WString directory = std::filesystem::absolute(argv[1]).u16string();
#endif
    // Set before the round trips, which pass bare file names.
    Check(CStringLoader::SetDefaultDirectory(directory.c_str()), "set the default directory");
    Check(WString(CStringLoader::GetDefaultDirectory()) == directory, "read it back");
    RoundTrip("host.txt");
    RoundTrip("host.dat");
    std::printf("%d failed\n", g_failures);
    // Failed checks do not end the run early; they show in the exit status: 0 for none, 1 for
    // some, and 2 is kept for wrong usage.
    return g_failures == 0 ? 0 : 1;
}
