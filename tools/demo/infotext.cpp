// The invitation's words, kept here in UTF-8 and turned into CP437 for the font.
#include "tools/demo/infotext.h"

#include <cstdint>
#include <cstdio>

#include "shared/encodings/cp437.h"
#include "tools/messages/failure.h"

namespace demo {

namespace {

// One entry is one line of the finished text, in this order; an empty string becomes a blank line,
// so the two at the end leave the text closing with blank lines. The build must keep these narrow
// literals in UTF-8, since InfoText decodes their bytes as such. To line up the right-hand
// borders, count characters and not bytes: ═ is three bytes here and · is two, but each becomes a
// single CP437 byte. A new character must exist in CP437, or the generator stops at its line.
const char* const kLines[] = {
    "╔════════════════════════════════════════════════════════════════════════════╗",
    "║            Q U A N T U M   V I I   ·   T H E   S E V E N T H               ║",
    "║          the demo party of the north · 27-30 June 1996                     ║",
    "╚════════════════════════════════════════════════════════════════════════════╝",
    "",
    "Greetings, sceners! After six parties in cellars, schools and one very cold",
    "boat, the Quantum crew invites you to the seventh leap: four days and three",
    "nights of demos, music, pixels and no sleep at all.",
    "",
    "┌─ WHERE AND WHEN ───────────────────────────────────────────────────────────┐",
    "│ Place   : Kettlebrook Hall, Harbour Road 7, Nordhavn                       │",
    "│ Opens   : Thursday 27 June 1996, 18:00                                     │",
    "│ Closes  : Sunday 30 June 1996, 14:00                                       │",
    "│ Entry   : 150 kr at the door, 120 kr paid in advance                       │",
    "│ Room    : 400 seats, a big screen and a sound system that bites            │",
    "└────────────────────────────────────────────────────────────────────────────┘",
    "",
    "┌─ COMPETITIONS ─────────────────────────────────────────────────────────────┐",
    "│ » PC demo          max 8 MB, DOS or Windows 95, runs from the party PC     │",
    "│ » PC 64k intro     one executable of at most 65,536 bytes                  │",
    "│ » PC 4k intro      one executable of at most 4,096 bytes                   │",
    "│ » Multichannel     MOD, S3M, XM or IT, at most 4 minutes                   │",
    "│ » 4-channel music  Amiga MOD, at most 3 minutes                            │",
    "│ » Graphics         one picture, 640x480 or less, steps on disk please      │",
    "│ » Wild             anything else: video, hardware, a toaster that plays    │",
    "│                    a module. Ask the organisers first.                     │",
    "└────────────────────────────────────────────────────────────────────────────┘",
    "",
    "┌─ RULES ────────────────────────────────────────────────────────────────────┐",
    "│ ■ Entries must be made for this party and never shown before.              │",
    "│ ■ Hand in your entry on disk or over the party network, with an info       │",
    "│   file naming the group, the members and what the entry needs.             │",
    "│ ■ Deadline: demo and wild Saturday 18:00, intros and music Saturday        │",
    "│   14:00, graphics Friday 23:00. Late entries go to the bin.                │",
    "│ ■ One entry per person and competition. The organisers may move or drop    │",
    "│   an entry that breaks the rules or the party machine.                     │",
    "│ ■ Voting by the visitors on paper ballots, one vote each per compo.        │",
    "└────────────────────────────────────────────────────────────────────────────┘",
    "",
    "┌─ PRIZES ───────────────────────────────────────────────────────────────────┐",
    "│ PC demo      1st 6,000 kr   2nd 3,000 kr   3rd 1,500 kr                    │",
    "│ 64k intro    1st 3,000 kr   2nd 1,500 kr   3rd   800 kr                    │",
    "│ 4k intro     1st 2,000 kr   2nd 1,000 kr                                   │",
    "│ Music        1st 2,000 kr   2nd 1,000 kr   (each music compo)              │",
    "│ Graphics     1st 2,000 kr   2nd 1,000 kr                                   │",
    "│ Wild         1st 1,500 kr   and a trophy made of old keyboards             │",
    "└────────────────────────────────────────────────────────────────────────────┘",
    "",
    "┌─ TRAVEL ───────────────────────────────────────────────────────────────────┐",
    "│ By train: Nordhavn Central, then ten minutes on foot down Harbour Road.    │",
    "│ By ferry: the night boat docks at 07:30, the hall is right beside it.      │",
    "│ By car  : free parking behind the hall, do not block the fish trucks.      │",
    "│ Sleeping: bring a mat and a sleeping bag; the quiet room is upstairs.      │",
    "└────────────────────────────────────────────────────────────────────────────┘",
    "",
    "┌─ BRING ────────────────────────────────────────────────────────────────────┐",
    "│ Your computer, a power strip, a network cable (10BASE-T), headphones,      │",
    "│ your own monitor if you have it, and something for your friends.           │",
    "│ No alcohol for visitors under 18, no smoking inside, no fireworks.         │",
    "└────────────────────────────────────────────────────────────────────────────┘",
    "",
    "┌─ CONTACT ──────────────────────────────────────────────────────────────────┐",
    "│ Main organiser  : Zephyr / Quantum    zephyr@quantum.example.org           │",
    "│ Competitions    : Nyx / Lumen         compos@quantum.example.org           │",
    "│ Music           : Morse / Quantum     morse@quantum.example.org            │",
    "│ Network, power  : Dipole / Flux       dipole@flux.example.net              │",
    "│ Snail mail      : Quantum VII, P.O. Box 77, 9990 Nordhavn                  │",
    "│ Web             : http://quantum.example.org/qv7/                          │",
    "└────────────────────────────────────────────────────────────────────────────┘",
    "",
    "Spread this invitation to every board and every friend you have.",
    "See you at the seventh leap!",
    "",
    "                                            ─ the Quantum VII organisers",
    "",
    "",
};

// A line of the text that cannot be turned into CP437: which one and why.
[[noreturn]] void FailLine(int number, const std::string& line, const std::string& what) {
    // Fail must not return, because this function is marked noreturn and InfoText has no path that
    // carries on after a bad character. The line is quoted in its UTF-8 form, so the message shows
    // it as it stands in kLines.
    qv7pack::Fail("info text, line " + std::to_string(number) + ": " + what + ": \"" + line + "\"");
}

}  // namespace

// Converts kLines in one pass, character by character, and gives up at the first one that fails,
// so a partial text is never returned. Generate calls this after writing the pictures, which
// therefore stay on disk when a line is rejected.
std::string InfoText() {
    std::string text;
    int number = 0;
    for (const char* line : kLines) {
        const std::string utf8 = line;
        ++number;
        // The loop has no step of its own: NextUtf8 has to move `at` past the character it read,
        // by two for · (C2 B7) and by three for ═ (E2 95 90). An empty line skips the loop.
        for (size_t at = 0; at < utf8.size();) {
            uint32_t c = 0;
            if (!encodings::NextUtf8(utf8, at, c)) {
                // `at` counts from 0 and the message from 1, in bytes of the UTF-8 line, not in
                // columns.
                FailLine(number, utf8, "no well-formed UTF-8 at byte " + std::to_string(at + 1));
            }
            // Kept as an int so that a negative result can mean "no code" beside the byte values 0
            // to 255. For example, ═ (U+2550) gives 205.
            const int code = encodings::Cp437FromUnicode(c);
            if (code < 0) {
                // Room enough for any value: "U+", at most eight hex digits and the closing zero
                // take 11 bytes. Shorter values are padded to four digits, so B7h reads U+00B7.
                char name[16];
                std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
                FailLine(number, utf8, std::string(name) + " has no code in code page 437");
            }
            // Where char is signed, codes from 128 up turn negative here, 205 becoming -51. The
            // byte is unchanged, and Generate's copy into uint8_t values gives 205 again.
            text += static_cast<char>(code);
        }
        // Added after every entry, the last one included, so a blank entry adds exactly these two
        // bytes.
        text += "\r\n";
    }
    return text;
}

}  // namespace demo
