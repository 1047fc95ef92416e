// Parsing a command line through its table, and its usage and option list written from it.
#include "shared/command_line/option_table.h"

#include <cstring>

namespace command_line {

namespace {

// Works from one table of rows to parse a command line and to write its synopsis and option list.
// Parse hands the arguments to Read, which finds a row for each, lets that row's reader store the
// value through `into`, and afterwards checks the rows against one another. The first complaint
// stops Read, and Fill words it from the table's templates; values stored before that stay stored.
// Rows refer to each other by name (`with`) or by position (kOrPrevious), so names and table order
// both matter.
bool Has(const Row& row, unsigned trait) {
    return (row.traits & trait) != 0;
}

// A row the synopsis shows.
bool Shown(const Row& row) {
    return !Has(row, kHidden) && !Has(row, kAnotherForm);
}

std::string Form(const Row& row) {
    return *row.value ? std::string(row.name) + " " + row.value : std::string(row.name);
}

// The names of the options that go with `leader`, as "A", "A and B" or "A, B and C"; `count`
// of them.
std::string Dependents(const Table& table, const char* leader, size_t& count) {
    const auto goesWith = [leader](const Row& row) {
        return Shown(row) && std::strcmp(row.with, leader) == 0;
    };
    count = 0;
    for (const Row& row : table.rows) count += goesWith(row);
    std::string list;
    size_t named = 0;
    for (const Row& row : table.rows) {
        if (!goesWith(row)) continue;
        // The last name is known by `named + 1 == count`, which is why the matching rows are
        // counted in a pass of their own first.
        if (named > 0) list += named + 1 == count ? " and " : ", ";
        list += row.name;
        ++named;
    }
    return list;
}

// A row in the synopsis with the options that go with it inside its brackets.
std::string Piece(const Table& table, const Row& row) {
    std::string nested;
    for (const Row& other : table.rows) {
        if (Shown(other) && std::strcmp(other.with, row.name) == 0)
            nested.append(" ").append(Piece(table, other));
    }
    const std::string form = Has(row, kOperand) ? std::string(row.name) : Form(row);
    if (Has(row, kRequired) && nested.empty()) return form;
    return "[" + form + nested + "]";
}

}  // namespace

// A reader returns an empty string to accept the value; Read takes anything else as the message of
// a complaint. `row.into` must point at a std::string, as the cast checks nothing.
std::string TakeText(const Row& row, const char* value) {
    *static_cast<std::string*>(row.into) = value;
    return "";
}

std::string TakeFlag(const Row& row, const char*) {
    *static_cast<bool*>(row.into) = true;
    return "";
}

namespace {

// What is wrong with a command line: a template of the wording and what fills it.
struct Complaint {
    const char* text = nullptr;  // none: nothing is wrong
    const char* one = "";
    const char* two = "";
    const char* verb = "";
    std::string owned;  // what `one` points into when it is made (a reader's message, a list)
};

// `c.text` with $0, $1, $2 and $v replaced by the context, `one`, `two` and `verb`.
std::string Fill(const Wording& w, const Complaint& c) {
    std::string out;
    for (const char* t = c.text; *t; ++t) {
        // strchr would also find the terminating zero, so a `$` that ends the text is ruled out
        // first and copied as it stands, like a `$` before any other character.
        const char* place = t[1] ? std::strchr("012v", t[1]) : nullptr;
        if (*t == '$' && place) {
            const char* const with[] = {w.context, c.one, c.two, c.verb};
            // The position in "012v" is the index into `with`: `$v` gives 3, the verb.
            out += with[place - "012v"];
            ++t;
        } else {
            out += *t;
        }
    }
    return out;
}

// What Parse does: into `c`, what is wrong with `args`.
void Read(const Table& table, const std::vector<std::string>& args, Outcome& out, Complaint& c) {
    const Wording& w = table.wording;
    const std::vector<Row>& rows = table.rows;
    std::vector<unsigned> given(rows.size(), 0);
    size_t operand = 0;  // the first row an operand may still go to
    for (size_t i = 0; i < args.size(); ++i) {
        const char* a = args[i].c_str();
        if (w.restAfterDashes && std::strcmp(a, "--") == 0) {
            while (++i < args.size()) out.rest.push_back(args[i]);
            return;
        }
        size_t r = 0;
        const char* value = "";
        c.one = a;
        // A lone `-` counts as an option. An empty argument is looked up as an option under
        // `emptyIsMissing`, and otherwise goes to an operand.
        if (*a ? *a == '-' : w.emptyIsMissing) {
            const char* equals = w.joined && a[1] == '-' ? std::strchr(a, '=') : nullptr;
            const size_t length = equals ? size_t(equals - a) : std::strlen(a);
            // The name must match in full: the zero required at `length` keeps `--out` from
            // matching `--output`. After an `=`, rows that take no value are passed over, so
            // `--flag=1` ends as unknown.
            while (r < rows.size() &&
                   (Has(rows[r], kOperand | kAnotherForm) || (equals && !*rows[r].value) ||
                    std::strncmp(rows[r].name, a, length) != 0 || rows[r].name[length] != 0)) {
                ++r;
            }
            if (r == rows.size()) {
                c.text = w.unknown;
                return;
            }
            const Row& row = rows[r];
            // From here complaints show the row's name, without any `=value` that was typed after
            // it.
            c.one = row.name;
            // Where the table has no wording for a missing value, none is refused here: the reader
            // gets an empty string and decides.
            const bool takesEmpty = Has(row, kReadsEmpty) || !*w.missingValue;
            bool missing = false;  // no argument followed for the value
            if (equals) {
                value = equals + 1;
            } else if (*row.value) {
                missing = i + 1 == args.size();
                // The next argument is the value even if it starts with a dash, and the loop does
                // not look at it again.
                if (!missing) value = args[++i].c_str();
            }
            if (!takesEmpty && (missing || (*row.value && !*value && w.emptyIsMissing))) {
                c.text = w.missingValue;
                return;
            }
            if (given[r] > 0 && !Has(row, kRepeatable)) {
                c.text = w.twice;
                return;
            }
        } else {
            // Operands fill their rows in table order. The index rests on a repeatable row, which
            // therefore takes every operand that follows.
            while (operand < rows.size() &&
                   !(Has(rows[operand], kOperand) &&
                     (given[operand] == 0 || Has(rows[operand], kRepeatable)))) {
                ++operand;
            }
            if (operand == rows.size()) {
                c.text = w.extraOperand;
                return;
            }
            r = operand;
            value = a;
        }
        ++given[r];
        c.owned = rows[r].read(rows[r], value);
        if (!c.owned.empty()) {
            c.text = w.wrongValue;
            c.one = c.owned.c_str();
            return;
        }
        // Leaves before the checks below, so the remaining arguments stay unread and required rows
        // may be absent.
        if (Has(rows[r], kEndsLine)) {
            out.ended = true;
            return;
        }
    }
    // Two passes, so a missing operand is reported ahead of a missing option wherever their rows
    // stand.
    for (const unsigned kind : {unsigned(kOperand), 0u}) {
        for (size_t r = 0; r < rows.size(); ++r) {
            if (Has(rows[r], kRequired) && given[r] == 0 && (rows[r].traits & kOperand) == kind) {
                c.text = kind ? w.missingOperand : w.missingOption;
                c.one = rows[r].name;
                return;
            }
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!*rows[r].with || given[r] == 0) continue;
        size_t leader = 0;
        while (leader < rows.size() && std::strcmp(rows[leader].name, rows[r].with) != 0) ++leader;
        // A leader that is not in the table counts as not given.
        if (leader < rows.size() && given[leader] > 0) continue;
        size_t count = 0;
        // The complaint names all shown options tied to the leader, not just the one given: if
        // `-b` and `-c` both need `-a`, a lone `-b` yields "-b and -c" with the verb "go".
        c.owned = Dependents(table, rows[r].with, count);
        c.text = w.goesWith;
        c.one = c.owned.c_str();
        c.two = rows[r].with;
        c.verb = count == 1 ? "goes" : "go";
        return;
    }
    // Each such row is paired with the one directly above it, so the two must stay neighbours in
    // the table; row 0 has none above.
    for (size_t r = 1; r < rows.size(); ++r) {
        if (Has(rows[r], kOrPrevious) && given[r] > 0 && given[r - 1] > 0) {
            c.text = w.exclusive;
            c.one = rows[r - 1].name;
            c.two = rows[r].name;
            return;
        }
    }
}

}  // namespace

Outcome Parse(const Table& table, const std::vector<std::string>& args) {
    Outcome out;
    // Read fills this object in place: `one` may point into `owned`, and would not follow it into
    // a copy.
    Complaint complaint;
    Read(table, args, out, complaint);
    if (complaint.text) out.error = Fill(table.wording, complaint);
    return out;
}

std::string Synopsis(const Table& table, size_t indent) {
    std::string out;
    const std::vector<Row>& rows = table.rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // Rows skipped here appear elsewhere: dependents inside their leader's brackets,
        // alternatives beside the row before them.
        if (!Shown(row) || *row.with || Has(row, kOrPrevious)) continue;
        std::string piece = Piece(table, row);
        if (r + 1 < rows.size() && Has(rows[r + 1], kOrPrevious))
            piece =
                std::string("[").append(Form(row)).append(" | ").append(Form(rows[r + 1])) + "]";
        if (!out.empty()) {
            if (Has(row, kNewLine)) {
                out.append("\n").append(indent, ' ');
            } else {
                out.append(" ");
            }
        }
        out += piece;
    }
    return out;
}

std::string OptionList(const Table& table, size_t column) {
    std::string out;
    for (const Row& row : table.rows) {
        if (Has(row, kHidden) || Has(row, kOperand)) continue;
        std::string line = "  " + Form(row);
        // Help starts at `column`, or two spaces after a longer form: with column 20, a line of 10
        // characters is padded to 20, one of 19 to 21.
        if (*row.help) line.resize(column > line.size() + 2 ? column : line.size() + 2, ' ');
        for (const char* c = row.help; *c; ++c) {
            line += *c;
            if (*c == '\n') line.append(column, ' ');
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace command_line
