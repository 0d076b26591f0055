/*
 * Checks a loader's string list, its file name and the static default directory in memory only: no
 * test here calls Load or Save. Source lists are built by hand or by MakeList, given to
 * SetStringList, and read back through GetStringCount, GetAt and GetStringList. SetStringList
 * copies, so the tests keep ownership of their sources and can delete them before reading the
 * loader back.
 */
#include <gtest/gtest.h>

#include "loader/loader_list.h"
#include "test_support.h"

namespace {

CStringList* MakeList(std::initializer_list<const char*> texts) {
    CStringList* list = new CStringList();
    for (const char* p : texts) {
        // A null text becomes a null element, which is not the same as a CFixedString that holds a
        // null string. Appending at POSITION_END keeps the order of the arguments.
        list->Insert(p == nullptr ? nullptr : new CFixedString(W(p).c_str()), POSITION_END);
    }
    return list;
}

std::vector<WString> Ws(std::initializer_list<const char*> texts) {
    std::vector<WString> out;
    for (const char* p : texts) out.push_back(W(p));
    return out;
}

}  // namespace

TEST(LoaderObject, FreshLoaderIsEmptyAndKeepsItsName) {
    const WString name = W("names.txt");
    CProbeLoader loader(name.c_str());
    EXPECT_EQ(0u, loader.GetStringCount());
    EXPECT_EQ(nullptr, loader.GetAt(0));
    ASSERT_NE(nullptr, loader.GetStringList());
    ASSERT_NE(nullptr, loader.m_pFileName);
    EXPECT_NE(name.c_str(), loader.m_pFileName->m_pString);
    EXPECT_EQ(name, WString(loader.m_pFileName->m_pString));
}

TEST(LoaderObject, NullNameHoldsNothing) {
    CProbeLoader loader(nullptr);
    // Even without a name there is a CFixedString object; only the string inside it is null.
    ASSERT_NE(nullptr, loader.m_pFileName);
    EXPECT_EQ(nullptr, loader.m_pFileName->m_pString);
    EXPECT_EQ(0u, loader.GetStringCount());
}

TEST(LoaderObject, SetStringListCopiesDeeply) {
    CProbeLoader loader(W("a.txt").c_str());
    CStringList* source = MakeList({"one", "two", "three"});
    loader.SetStringList(source);
    EXPECT_EQ(3u, loader.GetStringCount());
    for (uint32_t i = 0; i < 3; ++i) {
        // Both levels must differ: the loader's GetAt gives the character buffer, the list's GetAt
        // the element that owns it.
        EXPECT_NE(source->GetAt(i)->m_pString, loader.GetAt(i));
        EXPECT_NE(source->GetAt(i), loader.GetStringList()->GetAt(i));
    }
    // The source goes before the texts are compared, so a borrowed buffer could not pass unnoticed
    // as a copy.
    delete source;
    EXPECT_EQ(Ws({"one", "two", "three"}), Strings(loader));
    EXPECT_EQ(nullptr, loader.GetAt(3));
    EXPECT_EQ(nullptr, loader.GetAt(0xFFFFFFFFu));
}

TEST(LoaderObject, SetStringListReplacesAndRemeasures) {
    CProbeLoader loader(nullptr);
    CStringList* first = MakeList({"old"});
    loader.SetStringList(first);
    delete first;

    // A source element whose cached length is wrong: the copy measures the text again.
    CStringList source;
    CFixedString* odd = new CFixedString(W("abc").c_str());
    odd->m_nLength = 99;
    source.Insert(odd, POSITION_END);
    loader.SetStringList(&source);
    // One, not two: the new list takes the place of "old" instead of being appended to it.
    EXPECT_EQ(1u, loader.GetStringCount());
    EXPECT_EQ(3u, loader.GetStringList()->GetAt(0)->m_nLength);
}

TEST(LoaderObject, SetStringListEdgeSources) {
    CProbeLoader loader(nullptr);

    CStringList empty;
    loader.SetStringList(&empty);
    ASSERT_NE(nullptr, loader.GetStringList());
    EXPECT_EQ(0u, loader.GetStringCount());

    CStringList* withNull = MakeList({"a", nullptr, "c"});
    withNull->Insert(new CFixedString(nullptr), POSITION_END);  // holds no string
    loader.SetStringList(withNull);
    delete withNull;
    // "a", the null element, "c" and the element without a string all count, so indexes stay those
    // of the source.
    EXPECT_EQ(4u, loader.GetStringCount());
    EXPECT_EQ(nullptr, loader.GetAt(1));
    EXPECT_EQ(nullptr, loader.GetAt(3));
    ASSERT_NE(nullptr, loader.GetStringList()->GetAt(1));  // an element holding no string
    EXPECT_EQ(W("c"), WString(loader.GetAt(2)));

    // A null source empties the loader, yet leaves it a list object to read from.
    loader.SetStringList(nullptr);
    ASSERT_NE(nullptr, loader.GetStringList());
    EXPECT_EQ(0u, loader.GetStringCount());
}

TEST(LoaderObject, SetStringListWithOwnList) {
    CProbeLoader loader(nullptr);
    CStringList* source = MakeList({"x", "y"});
    loader.SetStringList(source);
    delete source;
    // The argument is the very list being replaced, so it has to be copied before it is released;
    // the other order would read freed strings.
    loader.SetStringList(loader.GetStringList());
    EXPECT_EQ(Ws({"x", "y"}), Strings(loader));
}

TEST(LoaderObject, MissingListReadsAsEmptyAndIsReplaced) {
    CProbeLoader loader(nullptr);
    stringloader::CLoaderList::Delete(loader.m_pStringList);
    loader.m_pStringList = nullptr;  // as after a failed allocation
    EXPECT_EQ(0u, loader.GetStringCount());
    EXPECT_EQ(nullptr, loader.GetAt(0));
    CStringList* source = MakeList({"z"});
    loader.SetStringList(source);
    delete source;
    EXPECT_EQ(Ws({"z"}), Strings(loader));
}

TEST(DefaultDirectory, SetGetAndClear) {
    DefaultDirectoryReset reset;
    const WString dir = W("D:\\data");
    EXPECT_TRUE(CStringLoader::SetDefaultDirectory(dir.c_str()));
    const SLWCHAR* held = CStringLoader::GetDefaultDirectory();
    ASSERT_NE(nullptr, held);
    EXPECT_NE(dir.c_str(), held);
    EXPECT_EQ(dir, WString(held));

    // Setting the directory to itself changes nothing.
    EXPECT_TRUE(CStringLoader::SetDefaultDirectory(CStringLoader::GetDefaultDirectory()));
    // The same pointer, not just equal text: releasing the held buffer first would destroy the
    // text about to be copied.
    EXPECT_EQ(held, CStringLoader::GetDefaultDirectory());
    EXPECT_EQ(dir, WString(CStringLoader::GetDefaultDirectory()));

    EXPECT_TRUE(CStringLoader::SetDefaultDirectory(nullptr));
    ASSERT_NE(nullptr, CStringLoader::GetDefaultDirectory());
    EXPECT_EQ(WString(), WString(CStringLoader::GetDefaultDirectory()));
}
