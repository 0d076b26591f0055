/*
 * Gives a stream a file to stand for it: bytes are copied in from a stream or a path, or an empty
 * place is prepared for a save that ToStream copies out. FromStream and ForOutput call
 * MakeDirectory before Name, because the file's path is built from m_directory. Both paths are
 * registered as temporary when set, and a call that fails halfway leaves their removal to the
 * destructor.
 */
#include "table/spool.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include "system/system.h"
#include "table/file_bytes.h"
#include "table/table_form.h"

namespace strtable {

namespace fs = std::filesystem;

Spool::~Spool() {
    std::error_code ignored;
    // The file goes first, since remove deletes a directory only when it is empty.
    if (!m_file.empty()) {
        fs::remove(fs::u8path(m_file), ignored);
        ForgetTemporary(m_file);
    }
    if (!m_directory.empty()) {
        fs::remove(fs::u8path(m_directory), ignored);
        ForgetTemporary(m_directory);
    }
}

bool Spool::MakeDirectory(std::string* pReason) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) {
        *pReason = "no directory for temporary files: " + error.message();
        return false;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "strtable-%08x", static_cast<unsigned>(random()));
        const fs::path directory = base / name;
        // Registered first: a signal between the two steps still finds it.
        HeldSignals held;
        // False without an error means the name exists already, so the loop draws another; a real
        // error ends it at once.
        if (!fs::create_directory(directory, error)) {
            if (error) {
                *pReason = "cannot create a temporary directory in " + base.u8string() + ": " + error.message();
                return false;
            }
            continue;  // taken
        }
        fs::permissions(directory, fs::perms::owner_all, error);
        m_directory = directory.u8string();
        RegisterTemporary(m_directory);
        return true;
    }
    *pReason = "cannot create a temporary directory in " + base.u8string();
    return false;
}

void Spool::Name(Form form) {
    m_form = form;
    m_file = (fs::u8path(m_directory) / (form == Form::Plain ? "table.txt" : "table.dat")).u8string();
    RegisterTemporary(m_file);
}

bool Spool::FromStream(std::FILE* in, std::string* pReason) {
    if (!MakeDirectory(pReason)) return false;
    const int first = std::fgetc(in);
    // fgetc gives bytes as 0 to 255, so a byte of 0xFF is not taken for EOF. A stream of one byte
    // leaves second at EOF and counts as encoded.
    const int second = first == EOF ? EOF : std::fgetc(in);
    Name(first == kMarkLow && second == kMarkHigh ? Form::Plain : Form::Encoded);
    std::FILE* out = OpenFile(m_file, "wb");
    if (out == nullptr) {
        *pReason = "cannot create a temporary file: " + ErrnoReason(errno);
        return false;
    }
    std::string readReason, writeReason;
    bool ok = true;
    // A pipe cannot be rewound, so the bytes read to find the mark are written by hand ahead of
    // the rest.
    if (first != EOF) ok = std::fputc(first, out) != EOF;
    if (ok && second != EOF) ok = std::fputc(second, out) != EOF;
    // An endless stream (/dev/zero, a pipe that never closes) stops where a table must.
    const uint64_t before = (first != EOF ? 1 : 0) + (second != EOF ? 1 : 0);
    ok = ok && CopyStream(in, out, &readReason, &writeReason, kMaxFileBytes - before);
    // Closing flushes what is still buffered, so a write error may first show here. The file is
    // closed even after an earlier failure, whose reason then stands.
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        writeReason = ErrnoReason(errno);
    }
    if (!ok) *pReason = readReason.empty() ? "cannot write a temporary file: " + writeReason : readReason;
    return ok;
}

bool Spool::FromPath(const std::string& path, std::string* pReason) {
    std::FILE* in = OpenFile(path, "rb");
    if (in == nullptr) {
        *pReason = ErrnoReason(errno);
        return false;
    }
    const bool ok = FromStream(in, pReason);
    std::fclose(in);
    return ok;
}

bool Spool::ForOutput(Form form, std::string* pReason) {
    if (!MakeDirectory(pReason)) return false;
    Name(form);
    return true;
}

bool Spool::ToStream(std::FILE* out, std::string* pReason) const {
    std::FILE* in = OpenFile(m_file, "rb");
    if (in == nullptr) {
        *pReason = "cannot read a temporary file: " + ErrnoReason(errno);
        return false;
    }
    std::string readReason, writeReason;
    // The stream stays open for the caller, so the flush is what brings out a late write error.
    bool ok = CopyStream(in, out, &readReason, &writeReason) && std::fflush(out) == 0;
    std::fclose(in);
    if (!ok) *pReason = readReason.empty() ? "standard output could not be written" : readReason;
    return ok;
}

NoDefaultDirectory::NoDefaultDirectory() {
    const SLWCHAR* pDirectory = CStringLoader::GetDefaultDirectory();
    // Null and empty both mean there is nothing to restore: m_had stays false and the destructor
    // leaves the setting alone.
    if (pDirectory == nullptr || *pDirectory == 0) return;
    m_saved = pDirectory;
    m_had = true;
    CStringLoader::SetDefaultDirectory(nullptr);
}

NoDefaultDirectory::~NoDefaultDirectory() {
    if (m_had) CStringLoader::SetDefaultDirectory(m_saved.c_str());
}

}  // namespace strtable
