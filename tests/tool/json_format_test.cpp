// JSON: the array list --json prints, read back through RapidJSON and nlohmann-json and checked
// with Python's json.
#include "exchange/json_format.h"
#include "exchange_support.h"

namespace {

using strtable::Problems;

const U16 kLoneLead(1, static_cast<SLWCHAR>(0xD800));
const U16 kLoneTrail(1, static_cast<SLWCHAR>(0xDFFF));
const U16 kMarkText = U16(1, static_cast<SLWCHAR>(0xFDD0)) + u"D800";

// What JSON must carry exactly: quotes, backslashes, control characters, characters past the
// BMP, lone surrogates, and text that looks like the reader's own marks for them.
const Table kUtf8Table = {u"Hello", u"Grüß", u"😀", u"a\"b\\c/", u"\x01\x1f\x7f", kMarkText, u"\\uD800", u"[1,2]"};
const Table kTable = [] {
    Table table = kUtf8Table;
    for (const U16& s : {u"x" + kLoneLead + u"y", kLoneTrail, kLoneLead + u"😀"}) table.push_back(s);
    return table;
}();

TEST_F(ExchangeTest, JsonRoundTripsAndPythonReadsTheSameUnits) {
    const std::string json = strtable::WriteJson(std::vector<strtable::UnitsView>(kTable.begin(), kTable.end()));
    Table read;
    Problems problems;
    ASSERT_TRUE(strtable::ReadJson(json, &read, &problems)) << Describe(problems);
    EXPECT_EQ(read, kTable);
    EXPECT_EQ(Python(std::string("import json, sys\nstrings = json.load(sys.stdin)\n") + kPrintUnitsHex, {}, json),
              UnitsHex(kTable));
    EXPECT_NE(json.find("\\uD800"), std::string::npos);
    EXPECT_EQ(json.back(), '\n');
}

TEST_F(ExchangeTest, JsonFromPythonReads) {
    // Python gets the units as hex, builds the strings and writes them its own ways; as UTF-8
    // (ensure_ascii=False) it cannot write a lone surrogate.
    for (const char* options : {"", "ensure_ascii=False", "indent=2", "ensure_ascii=False, indent='\\t'"}) {
        SCOPED_TRACE(options);
        const Table& table = std::string(options).find("False") == std::string::npos ? kTable : kUtf8Table;
        const std::string json = Python(std::string("import json, sys\n"
                                                    "strings = [bytes.fromhex(h).decode('utf-16-le', 'surrogatepass')"
                                                    " for h in sys.stdin.read().split()]\n"
                                                    "print(json.dumps(strings, ") + options + "))\n",
                                        {}, UnitsHex(table));
        Table read;
        Problems problems;
        EXPECT_TRUE(strtable::ReadJson(json, &read, &problems)) << Describe(problems) << json;
        EXPECT_EQ(read, table);
    }
}

TEST_F(ExchangeTest, JsonThatIsNotATableIsRefused) {
    const struct {
        const char* json;
        const char* problems;
    } kCases[] = {
        {"[\"a\",\n\"b\"\n", "3: not valid JSON: syntax error while parsing array - unexpected end of input; "
                             "expected ']'\n"},
        {"[\"a\xFF\"]", "1: not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
                        "last read: '\"a\\xFF'\n"},
        {"{\"a\": \"b\"}", "a JSON object, not an array of strings\n"},
        {"[\"a\", 1, null]", "element 1 is a number, not a string\nelement 2 is a null, not a string\n"},
        {"[\"a b\", \"\", \"c\\u0000\", \"d\\n\"]",
         "element 0 holds a space at character 2\nelement 1 is empty\nelement 2 holds a zero character at character 2\n"
         "element 3 holds a line feed at character 2\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.json);
        Table read;
        Problems problems;
        EXPECT_FALSE(strtable::ReadJson(c.json, &read, &problems));
        EXPECT_EQ(Describe(problems), c.problems);
    }
}

// The quick reading of plain input and the careful one that words refusals must agree: on
// UTF-8 at the edges of what is valid, on what else may stand in the array, and on the
// elements taken (each once, whichever reading took it).
TEST_F(ExchangeTest, JsonUtf8AtTheEdgesReadsAsUnicodeHasIt) {
    const struct {
        const char* utf8;
        U16 units;  // empty: refused as ill-formed
    } kCases[] = {
        {"\xED\x9F\xBF", u"\xD7FF"}, {"\xEE\x80\x80", u"\xE000"}, {"\xEF\xBF\xBF", u"\xFFFF"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"}, {"\xC2\x80", u"\x80"},
        {"\xC0\xAF", u""}, {"\xC1\xBF", u""}, {"\xE0\x80\xAF", u""}, {"\xF0\x8F\xBF\xBF", u""},
        {"\xED\xA0\x80", u""}, {"\xED\xBF\xBF", u""}, {"\xF4\x90\x80\x80", u""}, {"\xF5\x80\x80\x80", u""},
        {"\xE2\x82", u""}, {"\x80", u""}, {"\xFE", u""}, {"\xFF", u""},
    };
    for (const auto& c : kCases) {
        const std::string json = std::string("[\"a\", \"x") + c.utf8 + "\"]";
        SCOPED_TRACE(json);
        Table read;
        Problems problems;
        const bool ok = strtable::ReadJson(json, &read, &problems);
        EXPECT_EQ(ok, !c.units.empty()) << Describe(problems);
        if (ok) {
            EXPECT_EQ(read, Table({u"a", u"x" + c.units}));
        } else {
            EXPECT_NE(Describe(problems).find("ill-formed UTF-8"), std::string::npos) << Describe(problems);
        }
    }
}

TEST_F(ExchangeTest, JsonElementsAreTakenOnceInOrder) {
    const struct {
        std::string json;
        Table taken;
        bool ok;
    } kCases[] = {
        {"\xEF\xBB\xBF [ \"a\\/b\\u00e9\\u0041\" ,\n\t\"\\u0001\\\"\\\\\" ]\r\n", {u"a/béA", u"\x01\"\\"}, true},
        {"[]", {}, true},
        {"[\"a\", \"b\", 1, \"c\"]", {u"a", u"b", u"", u"c"}, false},
        {"[\"a\", \"b c\", \"d\"]", {u"a", u"b c", u"d"}, false},
        {"[\"a\", [\"b\"], \"c\"]", {u"a", u"", u"c"}, false},
        {"[\"a\", \"b\"] x", {u"a", u"b"}, false},
        {"[\"a\", \"b\"", {u"a", u"b"}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.json);
        Table taken;
        Problems problems;
        EXPECT_EQ(strtable::ReadJson(c.json, [&taken](strtable::UnitsView text) {
            taken.emplace_back(text);
            return true;
        }, &problems), c.ok) << Describe(problems);
        EXPECT_EQ(taken, c.taken);
    }
}

TEST_F(ExchangeTest, JsonTakerThatCannotTakeEndsTheReading) {
    for (const std::string json : {"[\"a\", \"b\", \"c\"]", "[\"a\", \"b\", \"c d\"]", "[\"\\uD800\", \"b\", \"c\"]"}) {
        SCOPED_TRACE(json);
        size_t calls = 0;
        Problems problems;
        EXPECT_FALSE(strtable::ReadJson(json, [&calls](strtable::UnitsView) { return ++calls < 2; }, &problems));
        EXPECT_EQ(calls, 2u);
        EXPECT_EQ(Describe(problems), "out of memory\n");
    }
}

}  // namespace
