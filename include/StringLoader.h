// StringLoader: ordered lists of UTF-16 strings kept in string table files.
//
// The library exports CStringLoader alone. CFixedString and CStringList cross the boundary by
// their layout: a host links its own copy of their operations (the stringloader_containers
// static library) to build a list for SetStringList or read the one from GetStringList.
#ifndef STRINGLOADER_H
#define STRINGLOADER_H

#include <cstdint>
#include <list>

#if defined(_WIN32)
typedef wchar_t SLWCHAR;  // one UTF-16 unit; hosts write L"..."
#if defined(STRINGLOADER_STATIC)
#define STRINGLOADER_API
#elif defined(STRINGLOADER_BUILD)
#define STRINGLOADER_API __declspec(dllexport)
#else
#define STRINGLOADER_API __declspec(dllimport)
#endif
#else
typedef char16_t SLWCHAR;  // one UTF-16 unit; hosts write u"..."
#define STRINGLOADER_API __attribute__((visibility("default")))
#endif

static_assert(sizeof(SLWCHAR) == 2, "a string unit is 16 bits");

// Insert position that appends.
constexpr uint32_t POSITION_END = 0xFFFFFFFFu;

// Owned, deep copy of a null-terminated wide string with its length in units.
class CFixedString {
public:
    explicit CFixedString(const SLWCHAR* pString = nullptr);
    // Copies nLength units of pString (which need not be terminated) and adds the terminator.
    CFixedString(const SLWCHAR* pString, uint32_t nLength);
    ~CFixedString();

    CFixedString& Assign(const SLWCHAR* pString);
    void Release();

    uint32_t m_nLength;   // units, terminator excluded
    SLWCHAR* m_pString;   // null when the object holds nothing

private:
    CFixedString(const CFixedString&) = delete;
    CFixedString& operator=(const CFixedString&) = delete;
};

// Ordered list of CFixedString pointers (which may be null), addressed by zero-based index.
class CStringList {
public:
    typedef std::list<CFixedString*> Chain;

    CStringList();
    ~CStringList();

    // Walks from the first element: linear in index. Null at or past m_nCount.
    CFixedString* GetAt(uint32_t index) const;
    // Stores the pointer unchanged at position (0 = front; past m_nCount or POSITION_END = end).
    // Returns false when nothing was inserted (out of memory): the caller still owns pElement.
    bool Insert(CFixedString* pElement, uint32_t position);
    void RemoveAll(bool destroyElements);

    // Calls visit(element, context) for every element in order, in one walk of the chain.
    void VisitAll(void (*visit)(const CFixedString* pElement, void* pContext), void* pContext) const;

    Chain* m_pChain;            // null only if its allocation failed
    Chain::iterator m_pCursor;  // rests on the end position outside RemoveAll
    uint32_t m_nCount;

private:
    CStringList(const CStringList&) = delete;
    CStringList& operator=(const CStringList&) = delete;
};

// One whole file's bytes. Buffers are new uint8_t[] of nSize rounded up to four plus four
// zero bytes, freed with delete[].
struct SMemoryBufferInfo {
    uint32_t nParam;   // caller's value, carried through Load and Save
    uint32_t nSize;    // data bytes
    uint8_t* pBuffer;
};

// Thread rules, as the standard containers state theirs: any number of threads may call the
// const members (GetAt, GetStringCount, GetStringList) on one loader at once, and read the
// strings they return, while no thread changes it. Every other call (Load, Save,
// SetStringList, destroying the loader) needs the loader alone: the host orders it against the
// reads with its own synchronisation. Different loaders may be used on different threads at
// once. The default directory is shared by all loaders: set it before others load or save.
class STRINGLOADER_API CStringLoader {
public:
    explicit CStringLoader(const SLWCHAR* pFileName);
    virtual ~CStringLoader();

    // Appends the file's strings to the list. The result is the text's length in units (the
    // bytes after the mark, halved) plus the number of strings added, not a count of strings:
    // a text of separators alone loads (non-zero) and adds nothing. 0 on failure.
    virtual uint32_t Load(uint32_t nParam) = 0;
    // Writes the list to the file; nParam on success, 0 on failure. An empty list (or a list of
    // one empty string: no text) is not saved: 0, and the file is left as it was.
    virtual uint32_t Save(uint32_t nParam) = 0;
    // After a Load or Save that returns 0, errno (POSIX) or GetLastError() (Windows) holds the
    // cause of the step that failed, the library's own refusals included (a name too long, a
    // file too large, out of memory). A file read whole that holds no table sets none.
    // Load and Save need the loader alone; two loaders may load and save one file at once from
    // any threads or processes: a load reads the old table or the new one whole, or fails.

    // Safe for concurrent use by any number of threads, while no thread changes the loader. A
    // string GetAt returns stays valid until the loader next changes.
    const CStringList* GetStringList() const;
    uint32_t GetStringCount() const;
    const SLWCHAR* GetAt(uint32_t index) const;
    // Needs the loader alone.
    void SetStringList(const CStringList* pSource);

    // Directory for names that are not drive-letter paths. Null clears a held directory to the
    // empty string. False only when out of memory: the directory then holds nothing. Not safe
    // beside any load, save or other use of the directory: set it before they start.
    static bool SetDefaultDirectory(const SLWCHAR* pDirectory);
    static const SLWCHAR* GetDefaultDirectory();

    // A plain loader for names whose extension is txt (any case), an encoded one otherwise.
    // Safe for concurrent use: each call makes or destroys its own loader, which no other thread
    // may be using when it is destroyed.
    static CStringLoader* CreateStringLoader(const SLWCHAR* pFileName);
    static void DestroyStringLoader(CStringLoader** ppLoader);

    // The platform id of the version query (0 Win32s, 1 the 9x family, 2 NT), all bits set when
    // the query fails. "Flatform" is the exported name hosts link against: never correct it.
    // These three are safe for concurrent use by any number of threads.
    static uint32_t GetOSFlatformID();
    static bool IsFileNameContainFullPath(const SLWCHAR* pName);
    static bool IsBufferContainUnicode(SMemoryBufferInfo* pInfo);

protected:
    virtual bool ReadBufferFromFile(SMemoryBufferInfo* pInfo);
    virtual bool WriteBufferToFile(SMemoryBufferInfo* pInfo);
    virtual bool ReadBufferFromFileInWin95(SMemoryBufferInfo* pInfo);
    virtual bool WriteBufferToFileInWin95(SMemoryBufferInfo* pInfo);
    virtual bool ReadBufferFromFileInWinNT(SMemoryBufferInfo* pInfo);
    virtual bool WriteBufferToFileInWinNT(SMemoryBufferInfo* pInfo);
    virtual uint32_t ReadStringFromBuffer(SMemoryBufferInfo* pInfo);
    virtual uint32_t WriteStringToBuffer(SMemoryBufferInfo* pInfo);

    // Null only if its allocation failed. The loader made it, with room for the index GetAt
    // keeps of it (the strings' pointers in index order), and frees it: a subclass changes it
    // only by appending (never while other threads read) or through SetStringList, never inserts
    // before the end, empties, replaces or frees it, and never changes an element's string.
    CStringList* m_pStringList;
    CFixedString* m_pFileName;    // null only if its allocation failed

private:
    CStringLoader(const CStringLoader&) = delete;
    CStringLoader& operator=(const CStringLoader&) = delete;

    static CFixedString m_cDefaultDirectory;
};

#endif
