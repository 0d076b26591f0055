/*
 * Turns CLI11's parse errors into the tool's own lines: what is wrong, perhaps a hint, and where
 * to find help. A callback set on the app finds the subcommand that was parsed and has the error
 * reworded. Leftover arguments are explained by searching the raw command line and comparing names
 * by edit distance. Other errors are recognised by the wording of CLI11's messages, so a message
 * worded otherwise passes through nearly as it is.
 */
#include "commands/usage.h"

#include <algorithm>

namespace strtable {

namespace {

// An empty filter makes get_subcommands list all subcommands, parsed or not, hence the test. Null
// means that the error came without a command being recognised.
const CLI::App* ParsedSubcommand(const CLI::App* pApp) {
    for (const CLI::App* pCommand : const_cast<CLI::App*>(pApp)->get_subcommands({}))
        if (pCommand->parsed()) return pCommand;
    return nullptr;
}

// An argument that starts with -, names no option and was taken for one: a slip in an option's
// name, or text meant as an argument.
std::string DashedText(const CLI::App* pApp, const CLI::App* pCommand, const std::vector<std::string>& args) {
    // With no command there is no name to wait for, and the arguments are checked against the
    // tool's options alone.
    bool afterCommand = pCommand == nullptr;
    for (const std::string& arg : args) {
        // After -- nothing is read as an option, so nothing further on can be such a slip.
        if (arg == "--") return std::string();
        if (!afterCommand && arg == pCommand->get_name()) {
            afterCommand = true;
            continue;
        }
        // A lone - is an ordinary argument.
        if (arg.size() < 2 || arg[0] != '-') continue;
        // Before the command only the whole tool's options stand.
        if (!afterCommand) {
            if (pApp->get_option_no_throw(arg.substr(0, arg.find('='))) == nullptr) return arg;
            continue;
        }
        // CLI11 takes - and a digit for a value (no option here is a digit), as a negative index.
        if (arg[1] >= '0' && arg[1] <= '9') continue;
        // The value is cut off before the lookup: --name=x is looked up as --name.
        const std::string name = arg.substr(0, arg.find('='));
        if (pCommand != nullptr && pCommand->get_option_no_throw(name) != nullptr) continue;
        if (pApp->get_option_no_throw(name) != nullptr) continue;
        return arg;
    }
    return std::string();
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) from a to b.
size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits from the first i letters of a to the first j of b. The first
    // row and column are pure insertions and deletions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap counts as one edit: josn to json is 1, where two substitutions would make 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The candidate a slip of a few letters away from name, or else the one name begins; empty when
// there is none such.
std::string Closest(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best;
    // The comparison below is strict, so up to a third of the name's length in edits is accepted,
    // dashes counted: 2 for --jsno, none for a two-character name. On a tie the earlier candidate
    // stays.
    size_t bestDistance = name.size() / 3 + 1;
    for (const std::string& candidate : candidates) {
        const size_t distance = Distance(name, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (!best.empty()) return best;
    size_t beginning = 0;
    for (const std::string& candidate : candidates) {
        // Catches abbreviations too far off for the distance: --js is 2 edits from --json but may
        // have only 1. Shorter names than three characters would begin too many candidates.
        if (name.size() < 3 || candidate.compare(0, name.size(), name) != 0) continue;
        best = candidate;
        ++beginning;
    }
    // If several candidates begin with name, none is suggested.
    return beginning == 1 ? best : std::string();
}

// CLI11 keeps the names without their dashes; they are put back to compare with what was typed.
// Purely positional arguments have neither kind of name and add nothing.
std::vector<std::string> OptionNames(const CLI::App* pApp) {
    std::vector<std::string> names;
    for (const CLI::Option* pOption : pApp->get_options()) {
        for (const std::string& name : pOption->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : pOption->get_snames()) names.push_back("-" + name);
    }
    return names;
}

std::vector<std::string> CommandNames(const CLI::App* pApp) {
    std::vector<std::string> names;
    for (const CLI::App* pCommand : const_cast<CLI::App*>(pApp)->get_subcommands({}))
        names.push_back(pCommand->get_name());
    return names;
}

// "IN OUT", "FILE [INPUT]": what the command takes besides options.
std::string Positionals(const CLI::App* pCommand) {
    std::string out;
    for (const CLI::Option* pOption : pCommand->get_options([](const CLI::Option* p) { return p->get_positional(); })) {
        const std::string name = pOption->get_name(true);
        out += (out.empty() ? "" : " ") + (pOption->get_required() ? name : "[" + name + "]");
        // The dots mark an argument that takes more than one value.
        if (pOption->get_items_expected_max() > 1) out += "...";
    }
    return out;
}

std::string DashedHint(const std::string& command, const std::string& dashed) {
    return dashed + " is taken for an option; put -- before text that starts with -, as in: " + command + " ... -- " +
           dashed;
}

std::string MeantHint(const std::string& meant) { return meant.empty() ? "" : " (did you mean " + meant + "?)"; }

// The first argument CLI11 left over, in command-line order.
std::string FirstExtra(const CLI::App* pApp, const std::vector<std::string>& args) {
    // The leftovers are gathered from the subcommands too, so their order need not be that of the
    // command line; args gives that.
    const std::vector<std::string> extras = pApp->remaining(true);
    for (const std::string& arg : args)
        if (std::find(extras.begin(), extras.end(), arg) != extras.end()) return arg;
    return extras.empty() ? std::string() : extras.front();
}

// CLI11's message for error in the tool's words; the rest of the line after "strtable: ".
std::string Reworded(const CLI::App* pApp, const CLI::App* pCommand, const CLI::Error& error,
                     const std::vector<std::string>& args, std::string* pHint) {
    const std::string what = error.what();
    const std::string command = pCommand == nullptr ? "strtable" : "strtable " + pCommand->get_name();
    // Arguments were left over. A dashed one is explained first, since it is the likelier cause;
    // otherwise it is a mistyped command or a surplus argument.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::string dashed = DashedText(pApp, pCommand, args);
        if (!dashed.empty()) {
            const std::string name = dashed.substr(0, dashed.find('='));
            std::vector<std::string> names = OptionNames(pApp);
            if (pCommand != nullptr) {
                const std::vector<std::string> own = OptionNames(pCommand);
                names.insert(names.end(), own.begin(), own.end());
            }
            const std::string meant = Closest(name, names);
            if (!meant.empty()) return "unknown option " + name + MeantHint(meant);
            // An option of another command: say which take it.
            std::string takers, other;
            for (const CLI::App* pOther : const_cast<CLI::App*>(pApp)->get_subcommands({})) {
                if (pOther == pCommand) continue;
                const std::string close = Closest(name, OptionNames(pOther));
                // The first command with a close name settles which option is meant; later ones
                // are listed only if their closest name is the same, so that the message speaks of
                // one option.
                if (close.empty() || (!other.empty() && close != other)) continue;
                other = close;
                takers += (takers.empty() ? "" : ", ") + pOther->get_name();
            }
            if (!other.empty()) return "unknown option " + name + " (" + takers + " take " + other + ")";
            // The hint puts -- after the command, so it is given only if the dashed text came
            // after the command's name, or if there is no command.
            const std::vector<std::string>::const_iterator at = std::find(args.begin(), args.end(), dashed);
            if (pCommand == nullptr || std::find(args.begin(), at, pCommand->get_name()) != at)
                *pHint = DashedHint(command, dashed);
            return "unknown option " + name;
        }
        const std::string extra = FirstExtra(pApp, args);
        if (pCommand == nullptr) return "unknown command " + extra + MeantHint(Closest(extra, CommandNames(pApp)));
        return "one argument too many: " + extra;
    }
    // For the other errors a dashed argument may be the cause but not surely, so it goes in the
    // hint and the message stays about the error itself.
    const std::string dashed = DashedText(pApp, pCommand, args);
    if (!dashed.empty()) *pHint = DashedHint(command, dashed);
    if (dashed.empty() && pCommand != nullptr && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
        *pHint = "usage: " + command + " [OPTIONS] " + Positionals(pCommand);
    // "NAME: At Most 1 required but received 2", "NAME: 1 required TYPE missing"
    const size_t colon = what.find(": ");
    const std::string subject = colon == std::string::npos ? std::string() : what.substr(0, colon);
    const std::string rest = colon == std::string::npos ? what : what.substr(colon + 2);
    if (rest.compare(0, 8, "At Most ") == 0) {
        // From "At Most 1 required but received 2" this takes the 1, and the text after the last
        // space gives the 2: "takes one value; 2 were given".
        const std::string most = rest.substr(8, rest.find(' ', 8) - 8);
        return subject + " takes " + (most == "1" ? "one value" : most + " values") + "; " +
               rest.substr(rest.rfind(' ') + 1) + " were given";
    }
    // The length check keeps size() - 8 from wrapping around on a short message.
    if (rest.find(" required ") != std::string::npos && rest.size() > 8 &&
        rest.compare(rest.size() - 8, 8, " missing") == 0)
        return subject + " needs a value";
    const size_t in = rest.find(" not in {");
    if (in != std::string::npos && rest.back() == '}') {
        // The 9 skips " not in {" and the 10 also drops the closing brace: "xml not in {csv,po}"
        // leaves "csv,po".
        std::string choices = rest.substr(in + 9, rest.size() - in - 10);
        // Stepping by 2 passes the comma and space just written; otherwise the same comma would be
        // found forever.
        for (size_t comma = 0; (comma = choices.find(',', comma)) != std::string::npos; comma += 2)
            choices.replace(comma, 1, ", ");
        return subject + ": " + rest.substr(0, in) + " is not one of " + choices;
    }
    // "Could not convert: --json = x"
    const std::string unconverted = "Could not convert: ";
    // Searched in the whole message, not in rest, because the prefix itself contains the colon
    // that was split at.
    const size_t equals = what.find(" = ");
    if (what.compare(0, unconverted.size(), unconverted) == 0 && equals != std::string::npos) {
        const std::string name = what.substr(unconverted.size(), equals - unconverted.size());
        return name + ": \"" + what.substr(equals + 3) + "\" is not a value it takes";
    }
    // What is left is the tool's own (a validator's, "FILE is required"), a word of a sentence
    // with a small letter.
    std::string own = what;
    // A capital is lowered only before a small letter, so "File" becomes "file" while "FILE is
    // required" keeps its argument name.
    if (own.size() > 1 && own[0] >= 'A' && own[0] <= 'Z' && own[1] >= 'a' && own[1] <= 'z')
        own[0] = static_cast<char>(own[0] - 'A' + 'a');
    return own;
}

}  // namespace

// The callback runs after this function has returned, so it holds its own copy of args.
void UseToolFailureMessages(CLI::App& app, const std::vector<std::string>& args) {
    app.failure_message([args](const CLI::App* pApp, const CLI::Error& error) {
        const CLI::App* pCommand = ParsedSubcommand(pApp);
        const std::string command = pCommand == nullptr ? "strtable" : "strtable " + pCommand->get_name();
        std::string out = "strtable: ";
        if (pCommand != nullptr) out += pCommand->get_name() + ": ";
        std::string hint;
        out += Reworded(pApp, pCommand, error, args, &hint) + "\n";
        if (!hint.empty()) out += "strtable: hint: " + hint + "\n";
        out += "strtable: see '" + command + " --help'\n";
        return out;
    });
}

}  // namespace strtable
