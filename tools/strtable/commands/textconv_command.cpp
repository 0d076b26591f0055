// textconv: what git shows of a file marked as a table. It never fails, since one failure ends
// git's whole diff: a table is shown as its strings, other text as it is, anything else as a
// one-line note.
#include <memory>

#include <utf8.h>

#include "commands/commands.h"
#include "commands/export_command.h"
#include "report/output.h"
#include "table/diagnosis.h"
#include "table/file_bytes.h"
#include "table/table_form.h"
#include "table/table_io.h"

namespace strtable {

namespace {

struct TextconvOptions {
    std::string file;
};

int RunTextconv(const TextconvOptions& options) {
    Table table;
    std::string reason;
    if (table.Load(options.file, &reason)) {
        WriteLines(options.file, table.Views());
        return kSuccess;
    }
    // A table under a name of the other form is a table all the same.
    Table other;
    std::string otherReason;
    if (!table.Path().empty() && DiagnosePath(table.Path(), table.TableForm()).otherForm &&
        other.LoadAnyForm(table.Path(), &otherReason)) {
        WriteLines(options.file, other.Views());
        return kSuccess;
    }
    Bytes bytes;
    std::string readReason;
    if (table.Path().empty() || !ReadFileBytes(table.Path(), &bytes, &readReason, kMaxFileBytes)) {
        Print("(strtable: " + reason + ")\n");
    } else if (utf8::is_valid(bytes.begin(), bytes.end())) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    } else {
        Print("(strtable: " + std::to_string(bytes.size()) + " bytes, neither a string table nor UTF-8 text: " +
              reason + ")\n");
    }
    FinishOutput();
    return kSuccess;
}

}  // namespace

void AddTextconvCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<TextconvOptions>();
    CLI::App* textconv =
        app.add_subcommand("textconv", "For git: a table as its strings, other text unchanged; never fails");
    textconv->add_option("FILE", options->file, "Any file")->required();
    SetFooter(textconv, "A table prints as export prints it, in either form whatever its name; a file that is not a\n"
                        "table but is UTF-8 text prints unchanged, and anything else as one line in parentheses\n"
                        "saying what it is. The exit status is always 0, so one odd file never stops a whole git\n"
                        "diff. For readable diffs of tables:\n"
                        "  git config diff.strtable.textconv \"strtable textconv\"\n"
                        "  echo '*.txt diff=strtable' >> .gitattributes\n"
                        "  echo '*.dat -text diff=strtable' >> .gitattributes");
    commands.push_back({textconv, [options] { return RunTextconv(*options); }});
}

}  // namespace strtable
