// Parsing a command line through its table, and its usage and option list written from it.
#include "shared/command_line/option_table.h"

namespace command_line {

namespace {

bool Has(const Row& row, unsigned trait) {
    return (row.traits & trait) != 0;
}

// A row the parser reads: not a further entry of the list for another.
bool Parsed(const Row& row) {
    return !Has(row, kAnotherForm);
}

// A row the synopsis shows.
bool Shown(const Row& row) {
    return !Has(row, kHidden) && !Has(row, kAnotherForm);
}

std::string Form(const Row& row) {
    return row.value.empty() ? row.name : row.name + " " + row.value;
}

// The names of the options that go with `leader`, as "A", "A and B" or "A, B and C".
std::string Dependents(const Table& table, const std::string& leader, size_t& count) {
    std::vector<std::string> names;
    for (const Row& row : table.rows) {
        if (Shown(row) && row.with == leader) names.push_back(row.name);
    }
    count = names.size();
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

// A row in the synopsis with the options that go with it inside its brackets.
std::string Piece(const Table& table, const Row& row) {
    std::string nested;
    for (const Row& other : table.rows) {
        if (Shown(other) && other.with == row.name) nested.append(" ").append(Piece(table, other));
    }
    const std::string form = Has(row, kOperand) ? row.name : Form(row);
    if (Has(row, kRequired) && nested.empty()) return form;
    return "[" + form + nested + "]";
}

}  // namespace

std::string Fill(const std::string& text, const std::string& one, const std::string& two) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[++i] == '1' ? one : two;
        } else {
            out += text[i];
        }
    }
    return out;
}

Reader Into(std::string& into) {
    return [&into](const std::string& value) {
        into = value;
        return std::string();
    };
}

Reader Set(bool& flag) {
    return [&flag](const std::string&) {
        flag = true;
        return std::string();
    };
}

Outcome Parse(const Table& table, const std::vector<std::string>& args) {
    const Wording& w = table.wording;
    const std::vector<Row>& rows = table.rows;
    std::vector<unsigned> given(rows.size(), 0);
    Outcome out;
    const auto fail = [&out](const std::string& message) {
        out.error = message;
        return out;
    };
    size_t operand = 0;  // the first row an operand may still go to
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (w.restAfterDashes && a == "--") {
            out.rest.assign(args.begin() + long(i) + 1, args.end());
            break;
        }
        if (a.empty() ? w.emptyIsMissing : a[0] == '-') {
            std::string name = a, value;
            const size_t equals = a.find('=');
            const bool joined = w.joined && a.rfind("--", 0) == 0 && equals != std::string::npos;
            if (joined) {
                name = a.substr(0, equals);
                value = a.substr(equals + 1);
            }
            size_t r = 0;
            while (r < rows.size() &&
                   (Has(rows[r], kOperand) || !Parsed(rows[r]) || rows[r].name != name)) {
                ++r;
            }
            if (r == rows.size() || (joined && rows[r].value.empty())) {
                return fail(Fill(w.unknown, a));
            }
            const Row& row = rows[r];
            const bool takesEmpty = Has(row, kReadsEmpty) || w.missingValue.empty();
            if (!row.value.empty() && !joined) {
                if (i + 1 < args.size()) {
                    value = args[++i];
                } else if (!takesEmpty) {
                    return fail(Fill(w.missingValue, name));
                }
            }
            if (!row.value.empty() && value.empty() && w.emptyIsMissing && !takesEmpty) {
                return fail(Fill(w.missingValue, name));
            }
            if (given[r] > 0 && !Has(row, kRepeatable)) return fail(Fill(w.twice, name));
            ++given[r];
            const std::string wrong = row.read(value);
            if (!wrong.empty()) return fail(Fill(w.wrongValue, wrong));
            if (Has(row, kEndsLine)) {
                out.ended = true;
                return out;
            }
            continue;
        }
        while (operand < rows.size() &&
               !(Has(rows[operand], kOperand) &&
                 (given[operand] == 0 || Has(rows[operand], kRepeatable)))) {
            ++operand;
        }
        if (operand == rows.size()) return fail(Fill(w.extraOperand, a));
        ++given[operand];
        const std::string wrong = rows[operand].read(a);
        if (!wrong.empty()) return fail(Fill(w.wrongValue, wrong));
    }
    for (unsigned pass : {unsigned(kOperand), 0u}) {
        for (size_t r = 0; r < rows.size(); ++r) {
            if (Has(rows[r], kRequired) && given[r] == 0 && (rows[r].traits & kOperand) == pass)
                return fail(Fill(pass ? w.missingOperand : w.missingOption, rows[r].name));
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].with.empty() || given[r] == 0) continue;
        size_t leader = 0;
        while (leader < rows.size() && rows[leader].name != rows[r].with) ++leader;
        if (leader < rows.size() && given[leader] > 0) continue;
        size_t count = 0;
        const std::string names = Dependents(table, rows[r].with, count);
        std::string message = Fill(w.goesWith, names, rows[r].with);
        const size_t verb = message.find("$v");
        if (verb != std::string::npos) message.replace(verb, 2, count == 1 ? "goes" : "go");
        return fail(message);
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        if (Has(rows[r], kOrPrevious) && given[r] > 0 && given[r - 1] > 0)
            return fail(Fill(w.exclusive, rows[r - 1].name, rows[r].name));
    }
    return out;
}

std::string Synopsis(const Table& table, size_t indent) {
    std::string out;
    const std::vector<Row>& rows = table.rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (!Shown(row) || !row.with.empty() || Has(row, kOrPrevious)) continue;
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
        if (!row.help.empty())
            line.resize(column > line.size() + 2 ? column : line.size() + 2, ' ');
        for (const char c : row.help) {
            line += c;
            if (c == '\n') line.append(column, ' ');
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace command_line
