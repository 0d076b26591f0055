/*
 * Decides a table's form from the three characters after the last full stop of its name.
 */
#include "table_form.h"

namespace strtable {

Form FormOfName(const std::string& name) {
    const std::string::size_type dot = name.rfind('.');
    // For "a.txt", size 5 and dot 1 leave 3, the extension's length.
    if (dot == std::string::npos || name.size() - dot - 1 != 3) return Form::Encoded;
    static const char kText[] = "txt";
    for (int i = 0; i < 3; ++i) {
        char c = name[dot + 1 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kText[i]) return Form::Encoded;
    }
    return Form::Plain;
}

const char* FormName(Form form) { return form == Form::Plain ? "plain" : "encoded"; }

}  // namespace strtable
