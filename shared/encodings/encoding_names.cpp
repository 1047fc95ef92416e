// The table of encoding names. Each row says what iconv, Windows and the browser call the
// encoding; the converters themselves are the systems'.
#include "shared/encodings/encoding_names.h"

#include <algorithm>
#include <sstream>

namespace encodings {

namespace {

// Resolves a spelling of an encoding's name to its row here, or ranks the rows by how near they
// come to a spelling that matches none. Both paths fold the given name first, then compare it with
// each row's folded name and aliases, so differences of case and hyphens never count. The rows are
// constant and stay in place, so the pointers handed out last as long as the table. Their order
// matters too: it is the order of listing, and it decides between suggestions equally near.
const std::vector<EncodingName> kNames = {
    {"utf-8", "UTF-8", "UTF-8", 65001, "utf-8", false, "utf8 unicode11utf8"},
    {"utf-16", "UTF-16", "UTF-16", 1200, "utf-16le", false, "utf16 ucs2"},
    {"utf-16le", "UTF-16 LE", "UTF-16LE", 1200, "utf-16le", false, "utf16le"},
    {"utf-16be", "UTF-16 BE", "UTF-16BE", 1201, "utf-16be", false, "utf16be"},
    {"windows-1250", "Windows-1250", "WINDOWS-1250", 1250, "windows-1250", true, "cp1250 1250"},
    {"windows-1251", "Windows-1251", "WINDOWS-1251", 1251, "windows-1251", true, "cp1251 1251"},
    {"windows-1252", "Windows-1252", "WINDOWS-1252", 1252, "windows-1252", true,
     "cp1252 1252 ansi"},
    {"windows-1253", "Windows-1253", "WINDOWS-1253", 1253, "windows-1253", true, "cp1253 1253"},
    {"windows-1254", "Windows-1254", "WINDOWS-1254", 1254, "windows-1254", true, "cp1254 1254"},
    {"windows-1255", "Windows-1255", "WINDOWS-1255", 1255, "windows-1255", true, "cp1255 1255"},
    {"windows-1256", "Windows-1256", "WINDOWS-1256", 1256, "windows-1256", true, "cp1256 1256"},
    {"windows-1257", "Windows-1257", "WINDOWS-1257", 1257, "windows-1257", true, "cp1257 1257"},
    {"windows-1258", "Windows-1258", "WINDOWS-1258", 1258, "windows-1258", true, "cp1258 1258"},
    {"windows-874", "Windows-874", "WINDOWS-874", 874, "windows-874", true, "cp874 874"},
    {"iso-8859-1", "ISO 8859-1", "ISO-8859-1", 28591, nullptr, true, "latin1 l1 cp819"},
    {"iso-8859-2", "ISO 8859-2", "ISO-8859-2", 28592, "iso-8859-2", true, "latin2 l2"},
    {"iso-8859-3", "ISO 8859-3", "ISO-8859-3", 28593, "iso-8859-3", true, "latin3 l3"},
    {"iso-8859-4", "ISO 8859-4", "ISO-8859-4", 28594, "iso-8859-4", true, "latin4 l4"},
    {"iso-8859-5", "ISO 8859-5", "ISO-8859-5", 28595, "iso-8859-5", true, "cyrillic"},
    {"iso-8859-6", "ISO 8859-6", "ISO-8859-6", 28596, "iso-8859-6", true, "arabic"},
    {"iso-8859-7", "ISO 8859-7", "ISO-8859-7", 28597, "iso-8859-7", true, "greek greek8"},
    {"iso-8859-8", "ISO 8859-8", "ISO-8859-8", 28598, "iso-8859-8", true, "hebrew"},
    {"iso-8859-9", "ISO 8859-9", "ISO-8859-9", 28599, "windows-1254", true, "latin5 l5"},
    {"iso-8859-10", "ISO 8859-10", "ISO-8859-10", 0, "iso-8859-10", true, "latin6 l6"},
    {"iso-8859-11", "ISO 8859-11", "ISO-8859-11", 0, "windows-874", true, "tis620"},
    {"iso-8859-13", "ISO 8859-13", "ISO-8859-13", 28603, "iso-8859-13", true, "latin7 l7"},
    {"iso-8859-14", "ISO 8859-14", "ISO-8859-14", 0, "iso-8859-14", true, "latin8 l8"},
    {"iso-8859-15", "ISO 8859-15", "ISO-8859-15", 28605, "iso-8859-15", true, "latin9 l9"},
    {"iso-8859-16", "ISO 8859-16", "ISO-8859-16", 0, "iso-8859-16", true, "latin10 l10"},
    {"koi8-r", "KOI8-R", "KOI8-R", 20866, "koi8-r", true, "koi8"},
    {"koi8-u", "KOI8-U", "KOI8-U", 21866, "koi8-u", true, ""},
    {"cp437", "code page 437", "CP437", 437, nullptr, true, "437 ibm437 dos"},
    {"cp737", "code page 737", "CP737", 737, nullptr, true, "737 ibm737"},
    {"cp775", "code page 775", "CP775", 775, nullptr, true, "775 ibm775"},
    {"cp850", "code page 850", "CP850", 850, nullptr, true, "850 ibm850"},
    {"cp852", "code page 852", "CP852", 852, nullptr, true, "852 ibm852"},
    {"cp855", "code page 855", "CP855", 855, nullptr, true, "855 ibm855"},
    {"cp857", "code page 857", "CP857", 857, nullptr, true, "857 ibm857"},
    {"cp860", "code page 860", "CP860", 860, nullptr, true, "860 ibm860"},
    {"cp861", "code page 861", "CP861", 861, nullptr, true, "861 ibm861"},
    {"cp862", "code page 862", "CP862", 862, nullptr, true, "862 ibm862"},
    {"cp863", "code page 863", "CP863", 863, nullptr, true, "863 ibm863"},
    {"cp865", "code page 865", "CP865", 865, nullptr, true, "865 ibm865"},
    {"cp866", "code page 866", "CP866", 866, "ibm866", true, "866 ibm866"},
    {"cp869", "code page 869", "CP869", 869, nullptr, true, "869 ibm869"},
    {"mac-roman", "Mac OS Roman", "MACINTOSH", 10000, "macintosh", true, "macintosh mac"},
    {"mac-cyrillic", "Mac OS Cyrillic", "MAC-CYRILLIC", 10007, "x-mac-cyrillic", true,
     "xmaccyrillic"},
    {"shift_jis", "Shift JIS", "SHIFT_JIS", 932, "shift_jis", false, "sjis cp932 mskanji"},
    {"euc-jp", "EUC-JP", "EUC-JP", 20932, "euc-jp", false, ""},
    {"gbk", "GBK", "GBK", 936, "gbk", false, "cp936"},
    {"gb18030", "GB 18030", "GB18030", 54936, "gb18030", false, ""},
    {"big5", "Big5", "BIG5", 950, "big5", false, "cp950"},
    {"euc-kr", "EUC-KR", "EUC-KR", 51949, "euc-kr", false, "cp949"},
};

// The edit distance between `a` and `b` (insertions, deletions and changes of one character).
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the edit-distance table, reused: after pass i, row[j] is the distance between the
    // first i characters of `a` and the first j of `b`. For "l1" and "l2" it goes 0 1 2, then 1 0
    // 1, then 2 1 1, so the result is 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous pass's entry for j - 1, which the writes to the row destroy before a
        // change of character needs it.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // In order: drop a character of `a`, insert one of `b`, or pass from one to the other,
            // free when they are equal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The folded names of a row: its own, then its aliases.
std::vector<std::string> FoldedNames(const EncodingName& row) {
    // Only the row's own name is folded here. The aliases are compared as the table writes them,
    // so one with a capital or a hyphen would never match.
    std::vector<std::string> names{FoldName(row.name)};
    std::istringstream aliases(row.aliases);
    // Reading by whitespace yields nothing for an empty alias list, so no empty name gets in to
    // match an empty request.
    for (std::string alias; aliases >> alias;) names.push_back(alias);
    return names;
}

}  // namespace

std::string FoldName(const std::string& name) {
    std::string folded;
    for (char c : name) {
        // Dropped wherever they stand, so "ISO_8859-1" and "iso 8859.1" both become "iso88591".
        if (c == '-' || c == '_' || c == ' ' || c == '.') continue;
        // Only A to Z change, whatever the locale; bytes outside ASCII pass through as they are.
        folded += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return folded;
}

// Goes through the table from the top, folding its names anew on each call; the first match wins,
// so an alias repeated in a later row would never reach that row. Every spelling of an encoding
// gives the same address, which FindCodePage uses as the key of its cache.
const EncodingName* FindEncodingName(const std::string& name) {
    const std::string folded = FoldName(name);
    for (const EncodingName& row : kNames) {
        for (const std::string& known : FoldedNames(row)) {
            if (known == folded) return &row;
        }
    }
    return nullptr;
}

const std::vector<EncodingName>& EncodingNames() {
    return kNames;
}

std::vector<std::string> ClosestEncodingNames(const std::string& name, size_t n) {
    const std::string folded = FoldName(name);
    std::vector<std::pair<size_t, const EncodingName*>> ranked;
    for (const EncodingName& row : kNames) {
        // A row ranks by its nearest name, alias or not, though the answer shows its main name:
        // "latn1" is one edit from the alias "latin1", so "iso-8859-1" comes first.
        size_t best = SIZE_MAX;
        for (const std::string& known : FoldedNames(row))
            best = std::min(best, Distance(folded, known));
        ranked.emplace_back(best, &row);
    }
    // Stable, so that rows at equal distance keep the table's order: after "iso-8859-1", "latn1"
    // gets "iso-8859-2" and "iso-8859-3", both two edits away.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> closest;
    // No distance is too great, so even a name like nothing here gets `n` suggestions, or the
    // whole table when `n` exceeds it.
    for (size_t i = 0; i < ranked.size() && i < n; ++i) closest.push_back(ranked[i].second->name);
    return closest;
}

}  // namespace encodings
