// The manual page and the bash completion, against the tool's own --help: nothing missing.
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "tool_fixture.h"

namespace {

// A tool the test needs: missing on CI is a failure, elsewhere a skip.
#define REQUIRE_PROGRAM(name)                                                    \
    do {                                                                         \
        if (!HaveProgram(name)) {                                                \
            const char* ci = std::getenv("CI");                                  \
            if (ci != nullptr && std::string(ci) == "true") FAIL() << "no " name; \
            GTEST_SKIP() << "no " name;                                          \
        }                                                                        \
    } while (false)

// Compares the manual page and the bash completion with what the tool prints for --help, so a
// command or option added to the tool without its documentation fails here. Matches pulls names
// out of text with a regular expression and returns a set, which drops repeats and ignores order.
// The help text is the source of truth: Subcommands and Options read it by running the tool, and
// the tests look for those names in the page and in the completion's answers.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    // The first capture group is what gets stored, so a pattern passed in needs one around the
    // name.
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
    return found;
}

class DocsTest : public ToolTest {
protected:
    std::set<std::string> Subcommands() const {
        const std::string help = Tool({"--help"}).out;
        // Cutting the text at the heading keeps indented lines above it from being taken for
        // commands.
        return Matches(help.substr(help.find("Subcommands:")), std::regex("\n  ([a-z]+) "));
    }
    // Every option a subcommand's help names, short and long.
    std::set<std::string> Options(const std::string& command) const {
        // Matches an option after a two-space indent or right after a comma, so a line starting "
        // -q,--quiet" gives both names. An option mentioned in running text is not taken.
        return Matches(Tool({command, "--help"}).out, std::regex("(?:\n  |,)(--?[a-z][a-z-]*)"));
    }
    // Plays the part of the shell for a command line typed as far as line, and returns the words
    // offered. The last word is the one being completed, so "strtable ch" gives index 1 and
    // completes ch. The words are put in single quotes for the script, so they must hold no single
    // quote themselves.
    std::set<std::string> Completions(const std::string& line) const {
        std::istringstream words(line);
        std::string word, array;
        int count = 0;
        while (words >> word) {
            array += " '" + word + "'";
            ++count;
        }
        // A trailing space means a new, still empty word is being completed; without it "strtable
        // " would complete the program name. The line must not be empty, as back() needs a
        // character.
        if (line.back() == ' ') {
            array += " ''";
            ++count;
        }
        // Bash fills these variables itself during interactive completion; here they are set by
        // hand before the function is called.
        const RunResult r = Run({"bash", "-c",
                                 "source '" STRTABLE_DOC_DIR "/strtable.bash-completion'; COMP_WORDS=(" + array +
                                     "); COMP_CWORD=" + std::to_string(count - 1) +
                                     "; _strtable; printf '%s\\n' \"${COMPREPLY[@]}\""});
        EXPECT_EQ(r.status, 0) << r.err;
        std::set<std::string> out;
        std::istringstream lines(r.out);
        // With nothing offered, printf still prints one blank line, so blank lines are dropped.
        while (std::getline(lines, word))
            if (!word.empty()) out.insert(word);
        return out;
    }
};

TEST_F(DocsTest, ManualPageFormatsCleanlyAndNamesEveryCommand) {
    REQUIRE_PROGRAM("groff");
    const std::string page = STRTABLE_DOC_DIR "/strtable.1";
    RunResult r = Run({"groff", "-man", "-Tutf8", "-ww", page});
    EXPECT_EQ(r.status, 0);
    // groff can warn and still exit with 0, so the empty error output is what shows a clean page.
    EXPECT_EQ(r.err, "");
    const std::string text = std::regex_replace(r.out, std::regex(".\b"), "");  // no overstrikes
    // In the formatted page an entry is indented by seven spaces, with the command in lower case
    // before an argument in capitals.
    const std::set<std::string> described = Matches(text, std::regex("\n       ([a-z]+) [A-Z]"));
    for (const std::string& command : Subcommands()) EXPECT_EQ(described.count(command), 1u) << command;
    if (HaveProgram("man")) {
        r = Run({"man", "--warnings", "-l", page});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

// Each command's entry in the manual page names every option its --help names, and none that
// it lacks; the page's OPTIONS name the whole tool's.
TEST_F(DocsTest, ManualPageNamesTheOptionsHelpNames) {
    // The source with \- as - and no font changes.
    const std::string page = std::regex_replace(
        std::regex_replace(ReadBytes(STRTABLE_DOC_DIR "/strtable.1"), std::regex("\\\\-"), "-"),
        std::regex("\\\\f[BIRP]"), "");
    // The character before the hyphen must not be a letter, digit or hyphen, so the hyphen inside
    // a word does not start an option.
    const std::regex option("(?:^|[^A-Za-z0-9-])(--?[a-z][a-z-]*)");
    // From start to the next entry (or, for a section, the next section).
    const auto entry = [&](const std::string& start) {
        const size_t from = page.find(start);
        EXPECT_NE(from, std::string::npos) << start;
        if (from == std::string::npos) return std::string();
        // Searching from one past the start skips the entry's own heading. If there is no later
        // entry or section, find gives npos, the largest value, so min picks the other bound and
        // substr runs to the end of the page.
        const size_t section = page.find("\n.SH", from + 1);
        return page.substr(from, (start.compare(0, 4, "\n.SH") == 0 ? section
                                                                  : std::min(page.find("\n.TP", from + 1), section)) -
                                     from);
    };
    const std::set<std::string> inOptions = Matches(entry("\n.SH OPTIONS"), option);
    for (const std::string& name : Matches(Tool({"--help"}).out, std::regex("(?:\n  |,)(--?[a-z][a-z-]*)")))
        EXPECT_EQ(inOptions.count(name), 1u) << name;
    for (const std::string& command : Subcommands()) {
        SCOPED_TRACE(command);
        std::set<std::string> help = Options(command);
        // The space after the command keeps a longer name with the same beginning from matching.
        const std::set<std::string> named = Matches(entry("\n.BI \"" + command + " "), option);
        for (const std::string& name : help) {
            if (name != "-h" && name != "--help") {
                EXPECT_EQ(named.count(name), 1u) << name;
            }
        }
        // The help options may be left out of an entry but may also appear there, so they are
        // skipped in the first check and allowed in the second.
        help.insert({"-h", "--help"});
        for (const std::string& name : named) EXPECT_EQ(help.count(name), 1u) << name << " is not in --help";
    }
}

TEST_F(DocsTest, ManualPageNamesTheToolsVersion) {
    const std::string page = ReadBytes(STRTABLE_DOC_DIR "/strtable.1");
    // The title is taken from the first line of the source, so the version must stand there and
    // not just somewhere in the page.
    const std::string title = page.substr(0, page.find('\n'));
    EXPECT_NE(title.find("\"StringLoader " STRTABLE_VERSION "\""), std::string::npos) << title;
}

TEST_F(DocsTest, BashCompletionOffersEveryCommandAndOption) {
    REQUIRE_PROGRAM("bash");
    EXPECT_EQ(Completions("strtable "), Subcommands());
    EXPECT_EQ(Completions("strtable ch"), std::set<std::string>{"check"});
    for (const std::string& command : Subcommands()) {
        SCOPED_TRACE(command);
        // A global option with its value comes before the command, so the completion must look
        // past both to find which command's options to offer.
        const std::set<std::string> offered = Completions("strtable --dir x " + command + " -");
        for (const std::string& option : Options(command)) EXPECT_EQ(offered.count(option), 1u) << option;
    }
    EXPECT_EQ(Completions("strtable export --format "), (std::set<std::string>{"lines", "json", "csv", "po"}));
    // The file can be empty, since completion goes by its name. The answer must be the whole path,
    // not just the part after "me".
    WriteBytes(Path("menu.txt"), "");
    EXPECT_EQ(Completions("strtable list " + Path("me")), std::set<std::string>{Path("menu.txt")});
}

}  // namespace
