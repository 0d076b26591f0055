// Every command under an address-space limit raised step by step until it succeeds: at each
// step it either does what it does without a limit, or says "strtable: FILE: out of memory"
// alone and fails with status 1, leaving every file as it was and nothing beside them.
#include <filesystem>
#include <map>
#include <regex>

#include "tool_fixture.h"

namespace {

// Limits rise from the smallest at which the tool starts: were that 8192 KiB, the runs would use
// 8192, 9216 and so on up to 8192 + 119 * 1024 = 130048 KiB.
constexpr unsigned kStepKiB = 1024;
constexpr unsigned kMaxSteps = 120;

struct Command {
    std::vector<std::string> args;  // "@name" stands for that file in the test's directory
    std::string changed;            // the file the command writes, if any
};

class MemorySweepTest : public ToolTest {
protected:
    // GTEST_SKIP here keeps the test body from running, so no starting limit is searched for where
    // none can be set.
    void SetUp() override {
        ToolTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
        if (ToolIsWindows()) GTEST_SKIP() << "no address-space limit for a program under Wine";
    }

    // "@t.txt" becomes Path("t.txt"); a lone "@" and arguments without the mark pass unchanged.
    std::vector<std::string> Expand(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (const std::string& a : args) out.push_back(a.size() > 1 && a[0] == '@' ? Path(a.substr(1)) : a);
        return out;
    }

    // Maps names to contents, so comparing two maps finds a changed, a missing and an extra file
    // at once. Names beginning with ".std" are left out of the comparison.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            if (entry.path().filename().string().compare(0, 4, ".std") != 0)
                files[entry.path().filename().string()] = ReadBytes(entry.path().string());
        return files;
    }

    // The tool run under a limit of kib KiB of address space (0: none).
    RunResult Limited(unsigned kib, const std::vector<std::string>& args) const {
        // The limit set in the shell outlives exec, which puts the tool in the shell's place, so
        // the status is the tool's own. $0 is STRTABLE_PATH, the first word after the script.
        std::string line = kib == 0 ? "exec \"$0\"" : "ulimit -v " + std::to_string(kib) + " && exec \"$0\"";
        // Arguments are passed by position, so the shell does not parse their text. This form
        // carries nine at most: the shell reads $10 as $1 followed by a 0.
        for (size_t i = 0; i < args.size(); ++i) line += " \"$" + std::to_string(i + 1) + "\"";
        std::vector<std::string> argv = {"sh", "-c", line, STRTABLE_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return Run(argv);
    }

    // The smallest limit at which the tool starts at all.
    unsigned StartingLimit() const {
        // There is no upper bound: the loop ends only once --version exits with 0. Below that
        // limit the program may die before its own code can report anything, which the sweep would
        // count as a failure.
        for (unsigned kib = 4096;; kib += kStepKiB)
            if (Limited(kib, {"--version"}).status == 0) return kib;
    }
};

TEST_F(MemorySweepTest, EveryCommandSucceedsOrSaysItRanOutOfMemory) {
    Table strings;
    for (int i = 0; i < 40000; ++i) strings.push_back(u"string-" + Utf16(std::to_string(i)) + u"-\u00e4\u4e2d");
    Saved("t.txt", strings);
    Saved("t.dat", strings);
    std::string lines, json = "[", csv = "index,string\r\n";
    for (size_t i = 0; i < strings.size(); ++i) {
        lines += Utf8(strings[i]) + "\n";
        // The strings hold no quote, backslash, comma or line break, so they go into JSON and CSV
        // without escaping.
        json += (i == 0 ? "\"" : ",\"") + Utf8(strings[i]) + "\"";
        csv += std::to_string(i) + "," + Utf8(strings[i]) + "\r\n";
    }
    WriteBytes(Path("in.lines"), lines);
    WriteBytes(Path("in.json"), json + "]");
    WriteBytes(Path("in.csv"), csv);
    ASSERT_EQ(Tool({"export", Path("t.txt"), "--format", "po", "-o", Path("in.po")}).status, 0);
    const std::vector<Command> commands = {
        {{"count", "@t.txt"}, ""},
        {{"list", "@t.dat"}, ""},
        {{"get", "@t.txt", "39999"}, ""},
        {{"export", "@t.txt"}, ""},
        {{"export", "@t.txt", "--format", "json"}, ""},
        {{"export", "@t.txt", "--format", "csv"}, ""},
        {{"export", "@t.txt", "--format", "po"}, ""},
        {{"export", "@t.txt", "--format", "json", "-o", "@out.json"}, "out.json"},
        {{"textconv", "@t.dat"}, ""},
        {{"check", "@t.txt"}, ""},
        {{"diff", "@t.txt", "@t.dat"}, ""},
        {{"set", "@t.txt", "7", "seven"}, "t.txt"},
        {{"append", "@t.dat", "last"}, "t.dat"},
        {{"insert", "@t.txt", "0", "first"}, "t.txt"},
        {{"delete", "@t.dat", "3-9"}, "t.dat"},
        {{"import", "@new.txt", "@in.lines"}, "new.txt"},
        {{"import", "--format", "json", "@new.txt", "@in.json"}, "new.txt"},
        {{"import", "--format", "csv", "@new.txt", "@in.csv"}, "new.txt"},
        {{"import", "--format", "po", "@new.txt", "@in.po"}, "new.txt"},
        {{"convert", "@t.txt", "@new.dat"}, "new.dat"},
    };
    const unsigned start = StartingLimit();
    const std::regex outOfMemory("strtable: [^\n]*: out of memory\n");
    // Taken once all inputs exist: it is both what a failed run must leave behind and what the
    // files are restored from.
    const std::map<std::string, std::string> before = Files();
    unsigned runs = 0;
    for (const Command& command : commands) {
        SCOPED_TRACE(command.args[0] + " " + command.args[1]);
        const std::vector<std::string> args = Expand(command.args);
        // The run without a limit sets the expected status, output and files. Status 1 is accepted
        // too, so success below means "the same as here", not status 0.
        const RunResult unlimited = Limited(0, args);
        ASSERT_LE(unlimited.status, 1) << unlimited.err;
        const std::map<std::string, std::string> after = Files();
        bool succeeded = false;
        for (unsigned step = 0; step < kMaxSteps && !succeeded; ++step) {
            const unsigned kib = start + step * kStepKiB;
            // Undoes the run before, at step 0 the unlimited one: otherwise its new.txt would
            // still be there and count as left behind by a run out of memory.
            for (const auto& file : before) WriteBytes(Path(file.first), file.second);
            for (const auto& file : Files())
                if (before.count(file.first) == 0) std::filesystem::remove(Path(file.first));
            const RunResult r = Limited(kib, args);
            ++runs;
            if (r.status == unlimited.status && r.out == unlimited.out && r.err == unlimited.err) {
                EXPECT_EQ(Files(), after) << kib << " KiB";
                succeeded = true;
            } else {
                EXPECT_EQ(r.status, 1) << kib << " KiB: " << r.err;
                // regex_match must cover the whole of stderr, so a second line or other words
                // beside the message fail.
                EXPECT_TRUE(std::regex_match(r.err, outOfMemory)) << kib << " KiB: " << r.err;
                EXPECT_EQ(Files(), before) << kib << " KiB";
            }
        }
        EXPECT_TRUE(succeeded) << "no limit up to " << start + kMaxSteps * kStepKiB << " KiB was enough";
        // The loop restores before a run, not after the last, so the next command's unlimited run
        // needs this to start from the same files.
        for (const auto& file : before) WriteBytes(Path(file.first), file.second);
        for (const auto& file : Files())
            if (before.count(file.first) == 0) std::filesystem::remove(Path(file.first));
    }
    RecordProperty("runs", static_cast<int>(runs));
}

}  // namespace
