// textconv: what git shows of a file marked as a table. No file makes it fail, since one
// failure ends git's whole diff: a table is shown as its strings, other text as it is, anything
// else as a one-line note; control characters in either are shown escaped.
#include <cstdio>
#include <memory>

#include <utf8.h>

#include "commands/commands.h"
#include "digest.h"
#include "report/output.h"
#include "table/diagnosis.h"
#include "table/file_bytes.h"
#include "table/read_back.h"
#include "table/table_form.h"
#include "table/table_io.h"
#include "text/invisible.h"
#include "text/words.h"

namespace strtable {

namespace {

struct TextconvOptions {
    std::string file;
};

// git compares what textconv prints, so a file shown as one line must show a line that changes
// whenever a byte does.
std::string Digest(const Bytes& bytes) {
    const uint64_t hash = stringloader::format::DigestBytes(bytes.data(), bytes.size());
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The strings one a line, escaped as list shows them: a raw control character in git's output
// would reach the terminal. A note, where there is one, comes first in parentheses.
void ShowTable(const Table& table, const std::string& note = std::string()) {
    const ReadBack readBack = CheckReadBack(table.Path(), table.TableForm());
    std::string out;
    if (!note.empty()) out = "(strtable: " + note + ")\n";
    if (!readBack.problem.empty()) out += "(strtable: a damaged table: " + readBack.problem + ")\n";
    for (const CFixedString* pElement : table.Elements()) {
        AppendDisplayText(Table::TextOf(pElement), &out);
        out += '\n';
        if (out.size() > kOutputChunk) Print(&out);
    }
    Print(&out);
}

int RunTextconv(const TextconvOptions& options) {
    Table table;
    std::string reason;
    if (table.Load(options.file, &reason)) {
        ShowTable(table);
        return FinishOutput() ? kSuccess : kFailed;
    }
    // A table under a name of the other form is a table all the same.
    Table other;
    std::string otherReason;
    const Diagnosis diagnosis =
        table.Path().empty() ? Diagnosis() : DiagnosePath(table.Path(), table.TableForm());
    if (diagnosis.otherForm && other.LoadAnyForm(table.Path(), &otherReason)) {
        ShowTable(other, diagnosis.problem);
        return FinishOutput() ? kSuccess : kFailed;
    }
    Bytes bytes;
    std::string readReason;
    if (table.Path().empty() || !ReadFileBytes(table.Path(), &bytes, &readReason, kMaxFileBytes)) {
        Print("(strtable: " + reason + ")\n");
    } else if (utf8::is_valid(bytes.begin(), bytes.end())) {
        Units text;
        Utf8ToUnits(std::string(bytes.begin(), bytes.end()), &text);
        Bytes().swap(bytes);
        std::string out;
        AppendDisplayText(text, &out, true);
        Print(&out);
    } else {
        Print("(strtable: " + Counted(bytes.size(), "byte", "bytes") + ", digest " + Digest(bytes) +
              (diagnosis.otherKey ? ": " : ", neither a string table nor UTF-8 text: ") + reason + ")\n");
    }
    return FinishOutput() ? kSuccess : kFailed;
}

}  // namespace

void AddTextconvCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<TextconvOptions>();
    CLI::App* textconv = app.add_subcommand(
        "textconv", "For git: a table as its strings, other text unchanged; no file makes it fail");
    textconv->add_option("FILE", options->file, "Any file")->required();
    SetFooter(textconv, "A table prints as list shows its strings, without the indices, in either form whatever its\n"
                        "name, after a line in parentheses when it is damaged; a file that is not a table but is\n"
                        "UTF-8 text prints as it is; anything else prints as one line in parentheses saying what it\n"
                        "is, with a digest of its bytes. Control and invisible characters are shown as <U+XXXX>.\n"
                        "Exit status: 0 whatever the file, so one odd file never stops a whole git diff; 1 when\n"
                        "standard output could not be written; 2 for a usage error. For readable diffs of tables:\n"
                        "  git config diff.strtable.textconv \"strtable textconv\"\n"
                        "  echo '*.[tT][xX][tT] diff=strtable' >> .gitattributes\n"
                        "  echo '*.[dD][aA][tT] -text diff=strtable' >> .gitattributes");
    commands.push_back({textconv, [options] { return RunTextconv(*options); }});
}

}  // namespace strtable
