// Load of a file holding the input, in each form: a list it adds to exactly as the bytes say,
// or, when it fails, the list as it was.
#include "fuzz_support.h"
#include "table_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CFuzzFolder& folder = CFuzzFolder::Get();
    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    for (const SFuzzForm& form : kFuzzForms) {
        const std::string name = std::string("input") + form.m_pExtension;
        folder.Put(name, bytes);
        CLoaderHandle loader(W(name.c_str()));
        FUZZ_REQUIRE(loader.Get() != nullptr);
        loader.SetStrings({W("kept")});
        const uint32_t result = loader->Load(3);

        std::vector<WString> expected;
        const bool bTaken = ReferenceRead(form.m_bEncoded ? Xor(bytes) : bytes, &expected);
        FUZZ_REQUIRE(bTaken == (result != 0));
        expected.insert(expected.begin(), W("kept"));
        if (!bTaken) expected.resize(1);
        FUZZ_REQUIRE(Strings(*loader.Get()) == expected);
    }
    return 0;
}
