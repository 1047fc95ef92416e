// A command line described by one table of rows (its options and operands), from which come
// its parsing, its errors, the synopsis of its usage and the list of its options, so that the
// help and what is parsed cannot drift apart. It builds for the web too (no streams, no floats).
#pragma once

#include <string>
#include <vector>

namespace command_line {

// What a row is and how it shows; any of these together.
enum Trait : unsigned {
    kRequired = 1u << 0,     // must be given: shown without brackets
    kRepeatable = 1u << 1,   // may be given more than once
    kOperand = 1u << 2,      // not an option: the next argument not starting with '-'
    kReadsEmpty = 1u << 3,   // a missing or empty value goes to its reader, which names its range
    kEndsLine = 1u << 4,     // parsing stops once it is read (--help, --version)
    kNewLine = 1u << 5,      // starts a new line of the synopsis
    kOrPrevious = 1u << 6,   // the alternative of the row before: "[A | B]", refused together
    kAnotherForm = 1u << 7,  // only a further entry of the list for the option of the row before
    kHidden = 1u << 8,       // neither in the synopsis nor in the list
};

struct Row;

// Takes a row's value (empty for a flag) into what the row names: the message of a wrong one,
// or empty when taken. A plain function over a plain pointer: rows are plain data, and a
// table costs little code.
using Reader = std::string (*)(const Row& row, const char* value);

struct Row {
    const char* name;   // "--font", "-o"; for an operand the name the usage shows ("IN")
    const char* value;  // the value's name in the usage ("FONT"); empty: a flag
    void* into;         // what `read` takes the value into, of the type it knows
    Reader read;
    unsigned traits = 0;
    const char* with = "";  // the option it goes with: nested in its brackets, refused without it
    const char* help = "";  // its entry in the list; a line break continues it under the first
};

// Readers: the value as it is into a std::string; a flag's presence into a bool.
std::string TakeText(const Row& row, const char* value);
std::string TakeFlag(const Row& row, const char* value);

// The messages of a table. In each, $0 is the table's `context`, $1 the argument or option
// concerned; in `goesWith` $1 the options that go with $2 and $v "go" or "goes"; in
// `exclusive` $1 and $2 the two.
struct Wording {
    const char* context = "";         // a command's name, for one of several tables
    const char* unknown = "";         // an option the table does not have
    const char* missingValue = "";    // an option's value is missing; empty: read as empty
    bool emptyIsMissing = false;      // an empty value counts as a missing one
    const char* twice = "";           // an option given again
    const char* missingOption = "";   // a required option not given
    const char* missingOperand = "";  // a required operand not given
    const char* extraOperand = "";    // an operand past the last row for one
    const char* goesWith = "";        // options given without the option they go with
    const char* exclusive = "";       // two alternatives given together
    const char* wrongValue = "$1";    // around a reader's message
    bool joined = false;              // "--name=value" is taken as "--name value"
    bool restAfterDashes = false;     // "--" ends the options; what follows is the rest
};

struct Table {
    std::vector<Row> rows;
    Wording wording;
};

struct Outcome {
    std::string error;              // empty when the line is good
    bool ended = false;             // a kEndsLine row was read: the rest was not
    std::vector<std::string> rest;  // what followed "--"
};

// Reads `args` (without the program's name) through the table's rows, in order, then checks
// the required rows, the options that go with another and the alternatives.
Outcome Parse(const Table& table, const std::vector<std::string>& args);

// The rows as the usage shows them, lines after the first indented by `indent` spaces.
std::string Synopsis(const Table& table, size_t indent);

// The list of the options: each with its value, its help from column `column`, one per line.
std::string OptionList(const Table& table, size_t column);

}  // namespace command_line
