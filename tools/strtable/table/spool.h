// A temporary file in a private directory of its own, standing for a stream the library cannot
// open: a table read from standard input or a pipe, or one saved for standard output.
#ifndef STRTABLE_SPOOL_H
#define STRTABLE_SPOOL_H

#include <cstdio>
#include <string>

#include "table/table_form.h"
#include "text/utf.h"

namespace strtable {

class Spool {
public:
    Spool() = default;
    ~Spool();  // removes the file and the directory

    // Copies the stream to the file, named for the form its first two bytes show: a stream has
    // no name to decide it.
    bool FromStream(std::FILE* in, std::string* pReason);
    bool FromPath(const std::string& path, std::string* pReason);
    // An empty place for a table of this form to be saved in.
    bool ForOutput(Form form, std::string* pReason);
    // Copies the file to the stream.
    bool ToStream(std::FILE* out, std::string* pReason) const;

    const std::string& Path() const { return m_file; }
    Form SpoolForm() const { return m_form; }

private:
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    bool MakeDirectory(std::string* pReason);
    void Name(Form form);

    std::string m_directory;
    std::string m_file;
    Form m_form = Form::Encoded;
};

// While one lives the library resolves no name against the default directory: a temporary
// file's absolute name has no drive letter, and --dir must not move it.
class NoDefaultDirectory {
public:
    NoDefaultDirectory();
    ~NoDefaultDirectory();

private:
    NoDefaultDirectory(const NoDefaultDirectory&) = delete;
    NoDefaultDirectory& operator=(const NoDefaultDirectory&) = delete;
    Units m_saved;
    bool m_had = false;
};

}  // namespace strtable

#endif
