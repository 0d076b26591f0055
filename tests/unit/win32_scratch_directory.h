// Files for the Windows tests: a fresh directory per test, under the working directory (a path
// on drive Z: under Wine), removed with everything in it afterwards.
#ifndef STRINGLOADER_WIN32_SCRATCH_DIRECTORY_H
#define STRINGLOADER_WIN32_SCRATCH_DIRECTORY_H

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// Gives a test a folder of its own and plain helpers to fill and inspect it. The constructor
// creates the folder, File() turns a bare name into an absolute path for the free read and write
// functions below, Entries() shows what a save left behind, and the destructor deletes the tree.
class CScratchDirectory {
public:
    CScratchDirectory() {
        static LONG s_counter = 0;
        wchar_t aCurrent[MAX_PATH];
        DWORD length = GetCurrentDirectoryW(MAX_PATH, aCurrent);
        m_path.assign(aCurrent, length);
        if (!m_path.empty() && m_path.back() != L'\\') m_path += L'\\';
        // The process id keeps parallel test processes apart and the counter keeps instances
        // within one process apart: process 1234 gets scratch-1234-1, then scratch-1234-2.
        m_path += L"scratch-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(InterlockedIncrement(&s_counter));
        // Process ids are reused, so a killed run may have left this very name behind with files
        // in it.
        RemoveTree(m_path);
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~CScratchDirectory() { RemoveTree(m_path); }

    // Absolute, backslashes, no trailing separator.
    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }
    std::wstring Directory(const std::wstring& name) const {
        std::wstring path = File(name);
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }

    // Names of the entries, sorted.
    std::vector<std::wstring> Entries(const std::wstring& relative = L"") const {
        return EntriesOf(relative.empty() ? m_path : File(relative));
    }
    static std::vector<std::wstring> EntriesOf(const std::wstring& directory) {
        std::vector<std::wstring> names;
        std::wstring pattern = directory + L"\\*";
        WIN32_FIND_DATAW data;
        HANDLE hFind = FindFirstFileW(pattern.c_str(), &data);
        // A directory that cannot be listed gives the same empty result as an empty one.
        if (hFind == INVALID_HANDLE_VALUE) return names;
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(hFind, &data));
        FindClose(hFind);
        // The order of enumeration depends on the file system; tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Works depth first, because RemoveDirectoryW only removes an empty directory. A path that
    // does not exist is left at that.
    static void RemoveTree(const std::wstring& path) {
        WIN32_FIND_DATAW data;
        HANDLE hFind = FindFirstFileW((path + L"\\*").c_str(), &data);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                std::wstring child = path + L"\\" + name;
                // DeleteFileW refuses a read-only file. The directory test below still uses the
                // attributes found by the search.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(child);
                } else {
                    DeleteFileW(child.c_str());
                }
            } while (FindNextFileW(hFind, &data));
            // An open search handle would keep the directory from going away.
            FindClose(hFind);
        }
        RemoveDirectoryW(path.c_str());
    }

private:
    std::wstring m_path;
};

// The whole content of a file, or "<missing>" when it cannot be opened.
inline std::string ReadWholeFile(const std::wstring& path) {
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Differs from the empty string that an existing empty file returns.
    if (hFile == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char aChunk[4096];
    DWORD read = 0;
    while (ReadFile(hFile, aChunk, sizeof(aChunk), &read, nullptr) && read > 0) bytes.append(aChunk, read);
    CloseHandle(hFile);
    return bytes;
}

inline bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(hFile);
    // A short write counts as failure too.
    return ok && written == bytes.size();
}

// The path in the ANSI code page, as the narrow calls take it.
inline std::string Narrow(const std::wstring& wide) {
    char aNarrow[MAX_PATH * 2];
    // Length -1 converts the terminator as well, so aNarrow can be read as a C string; a failed
    // conversion returns 0 and gives an empty string.
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, aNarrow, sizeof(aNarrow), nullptr, nullptr);
    return bytes > 0 ? std::string(aNarrow) : std::string();
}

#endif
