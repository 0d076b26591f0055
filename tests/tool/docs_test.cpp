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

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
    return found;
}

class DocsTest : public ToolTest {
protected:
    std::set<std::string> Subcommands() const {
        const std::string help = Tool({"--help"}).out;
        return Matches(help.substr(help.find("Subcommands:")), std::regex("\n  ([a-z]+) "));
    }
    // Every option a subcommand's help names, short and long.
    std::set<std::string> Options(const std::string& command) const {
        return Matches(Tool({command, "--help"}).out, std::regex("(?:\n  |,)(--?[a-z][a-z-]*)"));
    }
    std::set<std::string> Completions(const std::string& line) const {
        std::istringstream words(line);
        std::string word, array;
        int count = 0;
        while (words >> word) {
            array += " '" + word + "'";
            ++count;
        }
        if (line.back() == ' ') {
            array += " ''";
            ++count;
        }
        const RunResult r = Run({"bash", "-c",
                                 "source '" STRTABLE_DOC_DIR "/strtable.bash-completion'; COMP_WORDS=(" + array +
                                     "); COMP_CWORD=" + std::to_string(count - 1) +
                                     "; _strtable; printf '%s\\n' \"${COMPREPLY[@]}\""});
        EXPECT_EQ(r.status, 0) << r.err;
        std::set<std::string> out;
        std::istringstream lines(r.out);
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
    EXPECT_EQ(r.err, "");
    const std::string text = std::regex_replace(r.out, std::regex(".\b"), "");  // no overstrikes
    const std::set<std::string> described = Matches(text, std::regex("\n       ([a-z]+) [A-Z]"));
    for (const std::string& command : Subcommands()) EXPECT_EQ(described.count(command), 1u) << command;
    if (HaveProgram("man")) {
        r = Run({"man", "--warnings", "-l", page});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(DocsTest, ManualPageNamesTheToolsVersion) {
    const std::string page = ReadBytes(STRTABLE_DOC_DIR "/strtable.1");
    const std::string title = page.substr(0, page.find('\n'));
    EXPECT_NE(title.find("\"StringLoader " STRTABLE_VERSION "\""), std::string::npos) << title;
}

TEST_F(DocsTest, BashCompletionOffersEveryCommandAndOption) {
    REQUIRE_PROGRAM("bash");
    EXPECT_EQ(Completions("strtable "), Subcommands());
    EXPECT_EQ(Completions("strtable ch"), std::set<std::string>{"check"});
    for (const std::string& command : Subcommands()) {
        SCOPED_TRACE(command);
        const std::set<std::string> offered = Completions("strtable --dir x " + command + " -");
        for (const std::string& option : Options(command)) EXPECT_EQ(offered.count(option), 1u) << option;
    }
    EXPECT_EQ(Completions("strtable export --format "), (std::set<std::string>{"lines", "json", "csv", "po"}));
    WriteBytes(Path("menu.txt"), "");
    EXPECT_EQ(Completions("strtable list " + Path("me")), std::set<std::string>{Path("menu.txt")});
}

}  // namespace
