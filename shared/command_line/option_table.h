// A command line described by one table of rows (its options and operands), from which come
// its parsing, its errors, the synopsis of its usage and the list of its options, so that the
// help and what is parsed cannot drift apart. Built for the page too: no streams, no floats.
#pragma once

#include <functional>
#include <string>
#include <utility>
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

// Takes a row's value (empty for a flag): the message of a wrong one, or empty when taken.
using Reader = std::function<std::string(const std::string& value)>;

struct Row {
    Row(std::string name, std::string value, Reader read, unsigned traits = 0,
        std::string with = "", std::string help = "")
        : name(std::move(name)),
          value(std::move(value)),
          read(std::move(read)),
          traits(traits),
          with(std::move(with)),
          help(std::move(help)) {}

    std::string name;   // "--font", "-o"; for an operand the name the usage shows ("IN")
    std::string value;  // the value's name in the usage ("FONT"); empty: a flag
    Reader read;
    unsigned traits = 0;
    std::string with;  // the option it goes with: nested in its brackets, refused without it
    std::string help;  // its entry in the list; a line break continues it under the first line
};

// The messages of a table. In each, $1 is the argument or option concerned; in `goesWith` $1
// the options that go with $2 and $v "go" or "goes"; in `exclusive` $1 and $2 the two.
struct Wording {
    std::string unknown;            // an option the table does not have
    std::string missingValue;       // an option's value is missing; empty: read as an empty value
    bool emptyIsMissing = false;    // an empty value counts as a missing one
    std::string twice;              // an option given again
    std::string missingOption;      // a required option not given
    std::string missingOperand;     // a required operand not given
    std::string extraOperand;       // an operand past the last row for one
    std::string goesWith;           // options given without the option they go with
    std::string exclusive;          // two alternatives given together
    std::string wrongValue = "$1";  // around a reader's message
    bool joined = false;            // "--name=value" is taken as "--name value"
    bool restAfterDashes = false;   // "--" ends the options; what follows is the rest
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

// $1 (and $2) of `text` replaced.
std::string Fill(const std::string& text, const std::string& one, const std::string& two = "");

// A reader that keeps the value in `into`.
Reader Into(std::string& into);
// A reader that sets `flag`.
Reader Set(bool& flag);

}  // namespace command_line
