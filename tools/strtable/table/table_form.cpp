/*
 * Picks a table's form by the library's own extension test and puts it into words.
 */
#include "table/table_form.h"

namespace strtable {

Form FormOfName(const std::string& name) {
    return format::HasTextExtension(name.data(), name.data() + name.size()) ? Form::Plain : Form::Encoded;
}

const char* FormName(Form form) { return form == Form::Plain ? "plain" : "encoded"; }

}  // namespace strtable
