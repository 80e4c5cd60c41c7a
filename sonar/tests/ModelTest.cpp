// The scanner's window-free parts: the list file, the settings, the reply
// reader and the rows built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RowOrder.h"
#include "ScanSettings.h"
#include "ScanServerList.h"
#include "ServerRow.h"
#include "StatusReply.h"

namespace {

// Prefix put in front of every reply text in these tests, so the info keys begin right after it.
const std::string kHeader = "\xff\xff\xff\xffprint\n";

// Drains a ServerListReader: next fills entry and returns true until the list runs out, so the
// vector holds the entries in file order, and an empty file gives an empty vector.
std::vector<ServerEntry> readAll(const std::string& file)
{
    ServerListReader reader(file.data(), file.size());
    std::vector<ServerEntry> entries;
    ServerEntry entry;
    while (reader.next(entry))
        entries.push_back(entry);
    return entries;
}

// Flattens entries into address=port; pieces so a whole case compares as one string, e.g. entries
// a:1 and a bare b give "a=1;b=27910;".
std::string entriesText(const std::vector<ServerEntry>& entries)
{
    std::string text;
    for (const ServerEntry& e : entries)
        text += e.address + "=" + std::to_string(e.port) + ";";
    return text;
}

ServerRow rowFor(const std::string& reply, unsigned long ping = 40, int lost = 0)
{
    QueryOutcome outcome = {"10.0.0.7", 27910, 0x0700000a, ping, lost, reply.data(), reply.size()};
    return buildServerRow(outcome);
}

TEST(ServerListReader, ReadsEntriesAsListed)
{
    // The cases pin the reader's rules: a missing, zero, negative or non-numeric port becomes
    // 27910, blanks before a port are skipped, a second colon ends the port, empty lines are
    // passed over, a bare LF also ends a line, and a last line without a full line end is dropped.
    struct Case {
        const char* name;
        std::string file;
        const char* expected;
    } cases[] = {
        {"address only", "q2.example.net\r\n", "q2.example.net=27910;"},
        {"with port", "10.1.2.3:27911\r\n", "10.1.2.3=27911;"},
        {"port zero", "10.1.2.3:0\r\n", "10.1.2.3=27910;"},
        {"negative port", "10.1.2.3:-5\r\n", "10.1.2.3=27910;"},
        {"port with blanks", "10.1.2.3:  27912\r\n", "10.1.2.3=27912;"},
        {"last line without CR LF", "a:1\r\nb:2", "a=1;"},
        {"last line without LF", "a:1\r\nb\r", "a=1;"},
        {"several", "a\r\nb:27\r\nc:x\r\n", "a=27910;b=27;c=27910;"},
        {"second colon ends the line", "a:5:b\r\nc\r\n", "a=5;c=27910;"},
        {"empty line passed over", "\r\na\r\n", "a=27910;"},
        {"empty file", "", ""},
        {"LF after an address only", "alpha\nbeta:5\ngamma\n", "alpha=27910;beta=5;gamma=27910;"},
        {"mixed line ends", "a\r\nb\nc:7\r\nd\n", "a=27910;b=27910;c=7;d=27910;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, entriesText(readAll(c.file))) << c.name;
}

// An address of exactly kMaxServerAddress characters is kept, while one a character longer, or a
// 300-character line with no colon, is skipped whole and reading goes on with the next line.
TEST(ServerListReader, PassesOverAddressesLongerThanAQueryHolds)
{
    std::string longest(kMaxServerAddress, 'a');
    std::string file =
        std::string(kMaxServerAddress + 1, 'b') + ":1\r\n" + longest + ":2\r\n" + std::string(300, 'c') + "\r\nd\r\n";
    std::vector<ServerEntry> entries = readAll(file);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(longest, entries[0].address);
    EXPECT_EQ("d", entries[1].address);
}

// An unterminated last line is not counted ("a\r\nb" counts 1), "a\n\nb" also counts 1, and four
// CRs alone count 2.
TEST(ServerListReader, CountsLineEnds)
{
    struct Case {
        std::string file;
        int lines;
    } cases[] = {
        {"", 0}, {"a\r\nb\r\n", 2}, {"a\nb\n", 2}, {"a\r\nb", 1}, {"\r\r\r\r", 2}, {"a\n\nb", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, countServerLines(c.file.data(), c.file.size())) << c.file;
}

// A negative reply time becomes 1 second but 0 is kept; a request count below 1 becomes 1; a
// thread count of 0, -1 or 60 falls back to 10, while 1 and 50 are kept.
TEST(ScanSettings, AppliesDefaultsAndBounds)
{
    struct Case {
        int pto, prq, psc;
        int seconds, requests, threads;
    } cases[] = {
        {-1, -1, -1, 1, 1, 10}, {3, 5, 50, 3, 5, 50}, {0, 0, 0, 0, 1, 10}, {2, 2, 60, 2, 2, 10}, {-7, -2, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        ScanSettings s = scanSettingsFrom(c.pto, c.prq, c.psc);
        EXPECT_EQ(c.seconds, s.replySeconds) << c.pto;
        EXPECT_EQ(c.requests, s.requestsPerServer) << c.prq;
        EXPECT_EQ(c.threads, s.queryThreads) << c.psc;
    }
}

// Keys are matched case-sensitively on their leading characters, so "mapname" finds "\mapnamex";
// its value then begins at the backslash before q2dm1 and reads as empty. A key followed by two
// backslashes is found with an empty value.
TEST(StatusReply, LooksUpKeysByTheirFirstCharacters)
{
    std::string reply = kHeader + "\\mapnamex\\q2dm1\\hostname\\Frag Fest\\maxclients\\16\\empty\\\n";
    StatusReply parsed(reply.data(), reply.size());
    struct Case {
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"hostname", true, "Frag Fest"}, {"maxclients", true, "16"}, {"empty", true, ""},
        {"mapname", true, ""},  // the value starts one character after the key
        {"HOSTNAME", false, ""},         {"gamename", false, ""},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(c.found, parsed.value(c.key, value)) << c.key;
        EXPECT_EQ(c.value, value) << c.key;
    }
}

TEST(StatusReply, StaysInsideTheBytesReceived)
{
    // A reply cut after the key, and one whose bytes go on past the size given.
    std::string cut = kHeader + "\\hostname";
    // Starting from "unchanged" shows that a reply cut right after the key clears out to empty
    // instead of leaving it as it was.
    std::string value = "unchanged";
    EXPECT_TRUE(StatusReply(cut.data(), cut.size()).value("hostname", value));
    EXPECT_EQ("", value);

    std::string longer = kHeader + "\\hostname\\abcdef\n3 4 \"p\"\n";
    // kHeader plus the 13 characters of \hostname\abc, so "def", the line end and the player line
    // all lie beyond size.
    size_t size = kHeader.size() + strlen("\\hostname\\abc");
    StatusReply partial(longer.data(), size);
    EXPECT_TRUE(partial.value("hostname", value));
    EXPECT_EQ("abc", value);
    // The player line lies past size, so players() finds none.
    EXPECT_TRUE(partial.players().empty());
    // rules() stops at size too: one pair, its value cut to abc.
    ASSERT_EQ(1u, partial.rules().size());
    EXPECT_STREQ("abc", partial.rules()[0].value);

    // A null pointer with size 0, and an empty text with size 0, yield no players and no keys.
    EXPECT_TRUE(StatusReply(nullptr, 0).players().empty());
    EXPECT_FALSE(StatusReply("", 0).value("hostname", value));
}

// Names come back without their quotes and with a leading space, as the expected texts show; a
// long name is cut (34 letters give a space and 24 of them), a last line without LF is dropped, a
// bare LF gives a zeroed entry, and no lines give no players.
TEST(StatusReply, SplitsPlayerLines)
{
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> expected;  // "frags ping [name]"
    } cases[] = {
        {"one player", "12 50 \"Ranger\"\n", {"12 50 [ Ranger]"}},
        {"spaces in the name", "-1 999 \"Big Bad Wolf\"\n", {"-1 999 [ Big Bad Wolf]"}},
        {"trailing part without LF", "1 2 \"a\"\n3 4 \"b\"", {"1 2 [ a]"}},
        {"40 characters use the first 30",
         "5 60 \"" + std::string(34, 'n') + "\"\n",
         {"5 60 [ " + std::string(24, 'n') + "]"}},
        {"no fields", "\n", {"0 0 []"}},
        {"no players", "", {}},
    };
    for (const Case& c : cases) {
        // Every case puts an info line first, so the player lines are read only after it.
        std::string reply = kHeader + "\\hostname\\x\n" + c.lines;
        std::vector<std::string> got;
        for (const PlayerEntry& p : StatusReply(reply.data(), reply.size()).players())
            got.push_back(std::to_string(p.frags) + " " + std::to_string(p.ping) + " [" + p.name + "]");
        EXPECT_EQ(c.expected, got) << c.name;
    }
}

// Joins each rule as key=value so a whole rule list compares as strings.
std::vector<std::string> ruleTexts(const std::string& reply)
{
    std::vector<std::string> texts;
    for (const RuleEntry& r : StatusReply(reply.data(), reply.size()).rules())
        texts.push_back(std::string(r.key) + "=" + r.value);
    return texts;
}

// Backslashes inside a player name add no rules: only the pairs before the first line end count,
// and "\b\\c" gives b an empty value.
TEST(StatusReply, ListsRulesOfTheInfoLineOnly)
{
    std::vector<std::string> rules = ruleTexts(kHeader + "\\a\\1\\b\\\\c\\3\n2 3 \"x\\evil\\y\"\n");
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=", "c=3"}), rules);

    std::string longKey(120, 'k');
    // The 120-character key and the 150-character value keep 99 characters each, which fits
    // RuleEntry's 100-byte arrays with their terminator; "last" with nothing after it still
    // becomes a pair with an empty value.
    rules = ruleTexts(kHeader + "\\" + longKey + "\\" + std::string(150, 'v') + "\\last\n");
    ASSERT_EQ(2u, rules.size());
    EXPECT_EQ(std::string(99, 'k') + "=" + std::string(99, 'v'), rules[0]);
    EXPECT_EQ("last=", rules[1]);
}

// "DmFlags" in mixed case still brings its 19 rows, so three pairs give 3 + 19 = 22 rules, with y
// at index 21. 524289 is 524288 + 1 and turns on the first and the last flag row, while 65536 sets
// a bit that none of the 19 rows shows.
TEST(StatusReply, SpellsOutDmFlags)
{
    struct Case {
        const char* value;
        std::vector<const char*> on;
    } cases[] = {
        {"16", {"DMFlags:Instant Powerups"}},
        {"65536", {}},
        {"0", {}},
        {"524289", {"DMFlags:No Health", "DMFlags:CTF No Tech"}},
        {"131072", {"DMFlags:CTF ForceJoin"}},
    };
    for (const Case& c : cases) {
        std::string reply = kHeader + "\\x\\1\\DmFlags\\" + c.value + "\\y\\2\n";
        std::vector<RuleEntry> rules = StatusReply(reply.data(), reply.size()).rules();
        ASSERT_EQ(22u, rules.size()) << c.value;
        EXPECT_STREQ("DmFlags", rules[1].key);
        EXPECT_STREQ("DMFlags:No Health", rules[2].key);
        EXPECT_STREQ("DMFlags:CTF No Tech", rules[20].key);
        EXPECT_STREQ("y", rules[21].key);
        std::vector<std::string> on;
        // Indexes 2 through 20 are the 19 flag rows; each must read On or Off.
        for (size_t i = 2; i < 21; ++i) {
            if (strcmp(rules[i].value, "On") == 0)
                on.push_back(rules[i].key);
            else
                EXPECT_STREQ("Off", rules[i].value) << rules[i].key;
        }
        EXPECT_EQ(std::vector<std::string>(c.on.begin(), c.on.end()), on) << c.value;
    }
}

// The map and the game each come from either of two keys (mapname or map, gamename or game).
// Without hostname, the name is the address followed by " - (TO)"; without maxclients, maxClients
// is 0.
TEST(ServerRow, TakesNamesMapsAndGamesWithFallbacks)
{
    struct Case {
        const char* name;
        std::string info;
        const char *server, *map, *game;
        int maxClients;
    } cases[] = {
        {"full", "\\hostname\\Arena\\mapname\\q2dm1\\gamename\\ctf\\maxclients\\12", "Arena", "q2dm1", "ctf", 12},
        {"map and game", "\\hostname\\Arena\\map\\base1\\game\\baseq2", "Arena", "base1", "baseq2", 0},
        {"no hostname", "\\mapname\\q2dm2", "10.0.0.7 - (TO)", "q2dm2", "", 0},
    };
    for (const Case& c : cases) {
        // Each info line is followed by one player line, so every case also checks that the ping
        // passes through and that one player is counted.
        ServerRow row = rowFor(kHeader + c.info + "\n1 2 \"p\"\n");
        EXPECT_EQ(c.server, row.name) << c.name;
        EXPECT_EQ(c.map, row.map) << c.name;
        EXPECT_EQ(c.game, row.game) << c.name;
        EXPECT_EQ(c.maxClients, row.maxClients) << c.name;
        EXPECT_EQ(40u, row.ping) << c.name;
        EXPECT_EQ(1, row.playerCount) << c.name;
        ASSERT_EQ(1u, row.players.size()) << c.name;
    }
}

// With kNoAnswerPing and an empty reply, the row keeps only the address name, the loss count and
// the port: no map, no rules and no players.
TEST(ServerRow, KeepsOnlyNameAndPingWithoutAnswer)
{
    ServerRow row = rowFor("", kNoAnswerPing, 3);
    EXPECT_FALSE(row.answered());
    EXPECT_EQ("10.0.0.7 - (TO)", row.name);
    EXPECT_EQ(3, row.lost);
    EXPECT_EQ(27910, row.port);
    EXPECT_TRUE(row.map.empty());
    EXPECT_TRUE(row.rules.empty());
    EXPECT_EQ(0, row.playerCount);
}

// lossText rounds lost over requests to a whole percent, so 1 of 3 is 33% and 2 of 3 is 67%.
// progressPercent gives 0 when all three arguments are 0, 50 for (3, 2, 10), and 100 for (12, 0,
// 10).
TEST(ServerRow, PrintsLossAndProgress)
{
    EXPECT_EQ("33%", lossText(1, 3));
    EXPECT_EQ("67%", lossText(2, 3));
    EXPECT_EQ("0%", lossText(0, 3));
    EXPECT_EQ("100%", lossText(1, 1));
    EXPECT_EQ(0, progressPercent(0, 0, 0));
    EXPECT_EQ(50, progressPercent(3, 2, 10));
    EXPECT_EQ(100, progressPercent(12, 0, 10));
}

}  // namespace

namespace {

// Starts from an empty reply with the given ping, then overwrites the fields the order test sorts
// on.
ServerRow namedRow(const char* name, unsigned long ping, int players, const char* map)
{
    ServerRow row = rowFor("", ping);
    row.name = name;
    row.playerCount = players;
    row.map = map;
    return row;
}

// Sorts a copy by compareServers' three-way result, where negative puts a first; stable_sort keeps
// rows that compare equal in their listed order, so the expected strings pin ties too.
std::string orderBy(std::vector<ServerRow> rows, int column, bool ascending)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const ServerRow& a, const ServerRow& b) {
        int order = compareServers(a, b, column);
        return ascending ? order < 0 : order > 0;
    });
    std::string names;
    for (const ServerRow& row : rows)
        names += row.name + " ";
    return names;
}

// At equal pings, alpha comes before Bravo although it is listed after it, and descending reverses
// that too, so compareServers itself orders the tie. Empty maps sort after named ones, and the
// players column with ascending true puts the most players first.
TEST(RowOrder, SortsServersByColumn)
{
    std::vector<ServerRow> rows = {
        namedRow("delta", kNoAnswerPing, 0, ""),
        namedRow("Bravo", 80, 2, "q2dm2"),
        namedRow("alpha", 80, 5, ""),
        namedRow("charlie", 20, 2, "base1"),
    };
    struct Case {
        int column;
        bool ascending;
        const char* order;
    } cases[] = {
        {SERVER_NAME, true, "alpha Bravo charlie delta "},    {SERVER_PING, true, "charlie alpha Bravo delta "},
        {SERVER_PING, false, "delta Bravo alpha charlie "},   {SERVER_MAP, true, "charlie Bravo alpha delta "},
        {SERVER_PLAYERS, true, "alpha Bravo charlie delta "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.order, orderBy(rows, c.column, c.ascending)) << c.column << c.ascending;
    // The port and loss columns are not sortable; dottedAddress prints the packed address that
    // rowFor set.
    EXPECT_FALSE(serverColumnSorts(SERVER_PORT));
    EXPECT_FALSE(serverColumnSorts(SERVER_LOSS));
    EXPECT_EQ("10.0.0.7", dottedAddress(rows[0].ipAddress));
}

}  // namespace
