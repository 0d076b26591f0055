// Whatever Load takes, Save writes as the table of its strings, and Load reads back the same.
#include "fuzz_support.h"
#include "table_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CFuzzFolder& folder = CFuzzFolder::Get();
    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    for (const SFuzzForm& form : kFuzzForms) {
        const std::string input = std::string("input") + form.m_pExtension;
        const std::string output = std::string("output") + form.m_pExtension;
        folder.Put(input, bytes);
        CLoaderHandle first(W(input.c_str()));
        if (first->Load(1) == 0) continue;
        const std::vector<WString> strings = Strings(*first.Get());
        CLoaderHandle saver(W(output.c_str()));
        saver->SetStringList(first->GetStringList());
        const uint32_t saved = saver->Save(7);
        if (strings.empty()) {  // nothing to write: no file is made
            FUZZ_REQUIRE(saved == 0);
            continue;
        }
        FUZZ_REQUIRE(saved == 7);
        FUZZ_REQUIRE(folder.Read(output) == TableBytes(strings, form.m_bEncoded));
        CLoaderHandle second(W(output.c_str()));
        FUZZ_REQUIRE(second->Load(1) != 0);
        FUZZ_REQUIRE(Strings(*second.Get()) == strings);
    }
    FUZZ_REQUIRE(folder.Count() <= 4);  // the inputs and outputs, no temporary file
    return 0;
}
