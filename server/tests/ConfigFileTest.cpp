// The configuration file's lines: what is a setting, what is skipped, and
// which mistakes stop nuvd before it serves with half a configuration.
#include <gtest/gtest.h>

#include <fstream>

#include "ConfigFile.h"
#include "TestServer.h"

TEST(ConfigFile, ReadsSettingsAndSkipsCommentsAndBlankLines)
{
    // Lines are trimmed of spaces, tabs and a trailing \r, only the first '=' splits a name from
    // its value, and an empty value is kept as "".
    std::string text = "# nuvd.conf\n"
                       "\n"
                       "port = 2650\n"
                       "  listen=0.0.0.0  \r\n"
                       "motd = Fragfest tonight = nine o'clock\n"
                       "\t# indented comment\n"
                       "db =\n";
    ConfigValues expected = {
        {"port", "2650"}, {"listen", "0.0.0.0"}, {"motd", "Fragfest tonight = nine o'clock"}, {"db", ""}};
    EXPECT_EQ(ParseConfigText(text, "nuvd.conf"), expected);
}

TEST(ConfigFile, MistakesNameTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"port = 1\nport 2\n", "nuvd.conf:2: expected name = value"},
        {"\n = 5\n", "nuvd.conf:2: no name before '='"},
        {"db = a\n# db = b\ndb = c\n", "nuvd.conf:3: db is given twice"},
    };
    for (const Case& c : cases) {
        try {
            ParseConfigText(c.text, "nuvd.conf");
            ADD_FAILURE() << c.text;
        } catch (const ConfigError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

TEST(ConfigFile, MissingFileIsAnError)
{
    TempDirectory dir;
    // A missing file throws instead of yielding an empty configuration.
    EXPECT_THROW(ReadConfigFile(dir.File("absent.conf")), ConfigError);
    std::ofstream(dir.File("nuvd.conf")) << "port = 2650\n";
    EXPECT_EQ(ReadConfigFile(dir.File("nuvd.conf")), (ConfigValues{{"port", "2650"}}));
}
