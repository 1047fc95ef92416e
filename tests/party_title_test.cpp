// The invitation's own window title beside the data (qv7_ttl.txt): read in any case of its
// name, its first line; refused (the window then names its folder) where it is no title.
#include "hosts/desktop/party_title.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

TEST(PartyTitle, TheFirstLineOfTheFileInAnyCaseOrNoneWhereItIsNoTitle) {
    const std::filesystem::path home = std::filesystem::current_path();
    TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(desktop::ReadPartyTitle(), "") << "no file";
    struct Case {
        std::string bytes, title;
    };
    const Case cases[] = {
        {"Lake Party 2027\r\n", "Lake Party 2027"},
        {"  \xC5\x81\xC3\xB3"
         "d\xC5\xBA 2027  \nsecond line\n",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA 2027"},
        {"Party\x1b]0;owned\x07\n", ""},  // a control character
        {"Party \xC2\x9B"
         "2J\n",
         ""},                         // a C1 control
        {"Party \xFF\n", ""},         // no UTF-8
        {std::string(300, 'x'), ""},  // longer than a title
        {"   \r\n", ""},
    };
    for (const Case& c : cases) {
        WriteFile(dir.path() / "QV7_TTL.TXT", c.bytes);
        EXPECT_EQ(desktop::ReadPartyTitle(), c.title) << c.bytes;
    }
    ASSERT_EQ(chdir(home.c_str()), 0);
}

}  // namespace
