// The option-table engine: what a command line of a table's rows reads, refuses and shows.
#include "shared/command_line/option_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace command_line;

// Notes each value as "NAME=VALUE;" in the std::string of the row.
std::string Note(const Row& row, const char* value) {
    *static_cast<std::string*>(row.into) += std::string(row.name) + "=" + value + ";";
    // An empty return means the value was accepted; any other text is the reason for refusing it.
    return "";
}

// --n takes 1 to 9.
std::string Digit(const Row& row, const char* value) {
    // The length test comes first, so an empty value is refused before its first character
    // matters. Strict() counts empty values as missing, but this row's kReadsEmpty lets them
    // through, giving "not ''".
    if (std::strlen(value) != 1 || value[0] < '1' || value[0] > '9')
        return "--n wants 1 to 9, not '" + std::string(value) + "'";
    // Only an accepted digit is noted, so a refused one leaves no trace in the record.
    return Note(row, value);
}

// A table whose readers note each value in `read`.
Table Sample(std::string& read, Wording wording) {
    Table t;
    t.wording = std::move(wording);
    // Each row keeps a pointer to the caller's string, which must outlive the table. Readers
    // append, so the string has to start empty for each parse. The second --key row has no reader:
    // values go to the first, and this one only adds a line to the option list. Row order matters,
    // because one test removes a row by index.
    t.rows = {
        {"IN", "", &read, Note, kOperand | kRequired},
        {"-o", "OUT", &read, Note, kRequired},
        {"--n", "N", &read, Digit, kReadsEmpty | kNewLine},
        {"--key", "K", &read, Note, kRepeatable, "", "a key\nat a time"},
        {"--key", "K,K", nullptr, nullptr, kAnotherForm, "", "keys"},
        {"--wrap", "", &read, Note},
        {"--cut", "", &read, Note, kOrPrevious},
        {"--show", "", &read, Note, kNewLine},
        {"--intro", "S", &read, Note, 0, "--show"},
        {"--step", "S", &read, Note, 0, "--show"},
        {"--help", "", &read, Note, kEndsLine | kHidden},
        {"OUT", "", &read, Note, kOperand},
    };
    return t;
}

// Gives every refusal its own short text, so a test can tell which rule fired. $1 and $2 take the
// names involved, and $v becomes "go" or "goes" to agree with how many options $1 lists.
Wording Strict() {
    Wording w;
    w.unknown = "unknown $1";
    w.missingValue = "$1 needs a value";
    w.emptyIsMissing = true;
    w.twice = "$1 twice";
    w.missingOption = "$1 missing";
    w.missingOperand = "$1 is needed";
    w.extraOperand = "not also $1";
    w.goesWith = "$1 $v with $2";
    w.exclusive = "$1 or $2";
    // Here $1 is the reader's own message, as in "x: --n wants 1 to 9, not '0'".
    w.wrongValue = "x: $1";
    w.joined = true;
    return w;
}

TEST(OptionTable, ReadsAndRefusesAsItsRowsSay) {
    struct Case {
        std::vector<std::string> args;
        std::string read;   // what the readers were given, in order
        std::string error;  // empty: the line is good
    };
    // Values are read from left to right, so those before a refusal stay noted. Rules about the
    // whole line come after reading: "--intro 2" without --show is noted first and refused
    // afterwards.
    const Case cases[] = {
        {{"in", "-o", "a"}, "IN=in;-o=a;", ""},
        {{"-o", "a", "in", "out"}, "-o=a;IN=in;OUT=out;", ""},
        {{"in", "--o=a", "-o", "b"}, "IN=in;", "unknown --o=a"},
        {{"in", "-o=a"}, "IN=in;", "unknown -o=a"},  // joined only after "--"
        {{"in", "-o", "a", "--n=3"}, "IN=in;-o=a;--n=3;", ""},
        {{"in", "-o", "a", "--wrap=yes"}, "IN=in;-o=a;", "unknown --wrap=yes"},
        {{"in", "-o"}, "IN=in;", "-o needs a value"},
        {{"in", "-o", ""}, "IN=in;", "-o needs a value"},
        {{"in", "-o", "--wrap"}, "IN=in;-o=--wrap;", ""},  // a value may start with '-'
        {{"in", "-o", "a", "--n"}, "IN=in;-o=a;", "x: --n wants 1 to 9, not ''"},
        {{"in", "-o", "a", "--n", "0"}, "IN=in;-o=a;", "x: --n wants 1 to 9, not '0'"},
        {{"in", "-o", "a", "-o", "b"}, "IN=in;-o=a;", "-o twice"},
        {{"in", "-o", "a", "--wrap", "--wrap"}, "IN=in;-o=a;--wrap=;", "--wrap twice"},
        {{"in", "-o", "a", "--key", "1", "--key", "2"}, "IN=in;-o=a;--key=1;--key=2;", ""},
        {{"in", "-o", "a", "--fast"}, "IN=in;-o=a;", "unknown --fast"},
        {{"in", "-o", "a", "", "x"}, "IN=in;-o=a;", "unknown "},
        {{"in", "out", "more"}, "IN=in;OUT=out;", "not also more"},
        {{"-o", "a"}, "-o=a;", "IN is needed"},
        {{"in"}, "IN=in;", "-o missing"},
        {{}, "", "IN is needed"},  // operands before options
        {{"in", "-o", "a", "--intro", "2"},
         "IN=in;-o=a;--intro=2;",
         "--intro and --step go with --show"},
        {{"in", "-o", "a", "--show", "--step", "2"}, "IN=in;-o=a;--show=;--step=2;", ""},
        {{"in", "-o", "a", "--wrap", "--cut"}, "IN=in;-o=a;--wrap=;--cut=;", "--wrap or --cut"},
        {{"in", "-o", "a", "--cut"}, "IN=in;-o=a;--cut=;", ""},
        {{"--fast", "--help"}, "", "unknown --fast"},
        {{"--help", "--fast"}, "--help=;", ""},  // ends the line: nothing else is read or checked
        {{"in", "-o", "a", "--", "b"}, "IN=in;-o=a;", "unknown --"},
    };
    for (const Case& c : cases) {
        std::string read;
        const Outcome out = Parse(Sample(read, Strict()), c.args);
        std::string line;
        // Brackets keep an empty argument visible in the failure message.
        for (const std::string& a : c.args) line += "[" + a + "]";
        EXPECT_EQ(out.error, c.error) << line;
        EXPECT_EQ(read, c.read) << line;
    }
}

TEST(OptionTable, LenientWordingReadsMissingAndEmptyValuesAndKeepsTheRest) {
    Wording w = Strict();
    w.missingValue = "";  // a missing value is read as empty
    w.emptyIsMissing = false;
    w.joined = false;
    w.restAfterDashes = true;
    std::string read;
    Outcome out = Parse(Sample(read, w), {"in", "-o", "", "--key", "--"});  // "--" as a value
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(read, "IN=in;-o=;--key=--;");
    // The assignment empties the record and passes that same string on, so each parse starts
    // afresh.
    out = Parse(Sample(read = "", w), {"in", "-o", "a", "--", "x", "--fast"});
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.rest, (std::vector<std::string>{"x", "--fast"}));
    // An empty value still satisfies the required -o.
    EXPECT_EQ(Parse(Sample(read = "", w), {"in", "-o"}).error, "");
    EXPECT_EQ(read, "IN=in;-o=;");
    EXPECT_EQ(Parse(Sample(read = "", w), {"in", "-o", "a", "--n=3"}).error, "unknown --n=3");
    // --help ends the line before the required IN and -o are checked.
    EXPECT_TRUE(Parse(Sample(read = "", w), {"--help"}).ended);
}

TEST(OptionTable, OneOptionGoesWithAnother) {
    std::string read;
    Table t = Sample(read, Strict());
    // Index 9 counts from zero in Sample()'s rows; a row added before --step would shift it.
    t.rows.erase(t.rows.begin() + 9);  // --step
    EXPECT_EQ(Parse(t, {"in", "-o", "a", "--intro", "1"}).error, "--intro goes with --show");
}

TEST(OptionTable, SynopsisAndListComeFromTheRows) {
    std::string read;
    const Table t = Sample(read, Strict());
    // Required rows stand without brackets, --cut shares a bracket with --wrap, and options that
    // depend on --show nest inside its bracket. The hidden --help is left out.
    EXPECT_EQ(Synopsis(t, 4),
              "IN -o OUT\n"
              "    [--n N] [--key K] [--wrap | --cut]\n"
              "    [--show [--intro S] [--step S]] [OUT]");
    // Descriptions start at column 14: "  --key K" takes 9 characters, so 5 spaces follow.
    EXPECT_EQ(OptionList(t, 14),
              "  -o OUT\n"
              "  --n N\n"
              "  --key K     a key\n"
              "              at a time\n"
              "  --key K,K   keys\n"
              "  --wrap\n"
              "  --cut\n"
              "  --show\n"
              "  --intro S\n"
              "  --step S\n");
    // With column 8 the 9-character "  --key K" is already too long, so two spaces separate it
    // from its text. The three lines take 9 + 8 + 17 = 34 characters.
    EXPECT_EQ(OptionList(t, 8).substr(0, 34), "  -o OUT\n  --n N\n  --key K  a key\n");
}

}  // namespace
