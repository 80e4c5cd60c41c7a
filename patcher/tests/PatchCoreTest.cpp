// The patcher's window-free parts: the server list, the message framing,
// the Winsock error names and send failures, and the checks and file swap
// of an update.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "PatchFrames.h"
#include "PatchSocket.h"
#include "PatchServerList.h"
#include "UpdateNames.h"
#include "UpdateSignature.h"
#include "UpdateSwap.h"

// Names sit on the odd lines of the list and hosts on the even ones. So the empty text yields no
// names, and a text without a final newline still yields its last name.
TEST(ServerList, NamesAreTheFirstLineOfEachPair)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"Main\npatch.example\nBackup\n10.0.0.2\n", {"Main", "Backup"}},
        {"Main\r\npatch.example\r\nBackup\r\n10.0.0.2", {"Main", "Backup"}},
        {"Odd one\n", {"Odd one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverListNames(c.text), c.names) << c.text;
}

TEST(ServerList, HostFollowsTheNameInAnyCase)
{
    const std::string list = "Main Site\r\npatch.example\r\nBackup\r\n10.0.0.2\r\n";
    struct Case {
        const char* name;
        const char* host;
    } cases[] = {
        {"Main Site", "patch.example"},    {"BACKUP", "10.0.0.2"},           {"backup", "10.0.0.2"},
        {"Elsewhere", "fallback.example"}, {"10.0.0.2", "fallback.example"},  // the last line has nothing after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverListHost(list, c.name, "fallback.example"), c.host) << c.name;
}

TEST(ServerList, LinesAreCutAt149Characters)
{
    std::string longName(200, 'n');
    std::vector<std::string> lines = serverListLines(longName + "\nhost\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(149, 'n'));
    EXPECT_EQ(serverListHost(longName + "\nhost\n", std::string(149, 'n'), "x"), "host");
}

// The expected bytes are little-endian fields: 0x29 0x04 is type 1065, 0x04 0x00 is a payload
// length of 4, and 37 0 0 0 is the build. 1080 with no payload is the header alone.
TEST(PatchFrames, VersionMessageBytes)
{
    uint32_t build = kPatcherBuild;
    std::vector<uint8_t> expected = {0x29, 0x04, 0x04, 0x00, 37, 0, 0, 0};
    EXPECT_EQ(patchFrame(1065, &build, sizeof build), expected);
    EXPECT_EQ(patchFrame(1080, nullptr, 0), (std::vector<uint8_t>{0x38, 0x04, 0, 0}));
}

namespace {

// Fills the buffer the way a socket read would: it writes into freeArea() and then calls added()
// with the count. The ASSERT_LE makes the helper return before it overruns the area.
void feed(PatchFrameBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    ASSERT_LE(bytes.size(), buffer.freeSpace());
    std::copy(bytes.begin(), bytes.end(), buffer.freeArea());
    buffer.added(bytes.size());
}

}  // namespace

TEST(PatchFrames, SizeArrivingWithTheEndOfAnotherMessage)
{
    PatchFrameBuffer buffer;
    feed(buffer, {0x2e, 0x04, 0x03});  // 1070, half its header
    PatchFrame frame;
    // These three bytes hold the type 0x042e = 1070 but only the low byte of its length, so no
    // frame can be taken yet.
    EXPECT_FALSE(buffer.next(frame));
    // The leading 0x00 completes the length 3, and "abc" is the payload. Then come type 0x0442 =
    // 1090, length 4 and its payload, and one 0x99 that belongs to a header still to come.
    feed(buffer, {0x00, 'a', 'b', 'c', 0x42, 0x04, 0x04, 0x00, 0x00, 0x00, 0x10, 0x00, 0x99});
    ASSERT_TRUE(buffer.next(frame));
    EXPECT_EQ(frame.type, 1070);
    EXPECT_EQ(frame.payload.size(), 3u);
    ASSERT_TRUE(buffer.next(frame));
    EXPECT_EQ(frame.type, 1090);
    EXPECT_EQ(frame.payload, (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x00}));  // 1,048,576
    EXPECT_FALSE(buffer.next(frame));
    EXPECT_EQ(buffer.freeSpace(), kPatchAreaSize - 1);
}

TEST(PatchFrames, MessageTooLongForTheAreaIsDropped)
{
    PatchFrameBuffer buffer;
    feed(buffer, {0x2e, 0x04, 0xfd, 0x07});  // announces 2045 bytes: 2049 with the header
    PatchFrame frame;
    // The header is expected to be discarded rather than waited on, since the message could never
    // fit, so the area is empty again.
    EXPECT_FALSE(buffer.next(frame));
    EXPECT_EQ(buffer.freeSpace(), kPatchAreaSize);
    feed(buffer, {0x33, 0x04, 0x00, 0x00});
    ASSERT_TRUE(buffer.next(frame));
    EXPECT_EQ(frame.type, 1075);
}

TEST(PatchSocket, SendFailureTexts)
{
    // An error is "Error on send." even before the first byte went out.
    EXPECT_STREQ(sendFailureText(SOCKET_ERROR), "Error on send.");
    EXPECT_STREQ(sendFailureText(0), "Unable to send data.");
}

namespace {

// Fixtures of make_update_fixtures.py, signed by the openssl command.
std::string fixtureText(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    // A missing fixture fails the test here but still returns an empty string, so the case using
    // it goes on and fails on its own verdict.
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> fixture(const char* name)
{
    std::string text = fixtureText(name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Takes the bytes by value and returns the changed copy. With flip it toggles the lowest bit at
// `at`; otherwise it writes `value` little-endian into the four bytes from `at`, so 999 becomes E7
// 03 00 00.
std::vector<uint8_t> changed(std::vector<uint8_t> bytes, size_t at, uint32_t value, bool flip = false)
{
    if (flip) {
        bytes[at] ^= 0x01;
        return bytes;
    }
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
    return bytes;
}

}  // namespace

TEST(UpdateSignature, OnlyTheOperatorsNewerUpdateOfTheRightKindIsAccepted)
{
    const std::string keyA = fixtureText("a-public.pem"), keyB = fixtureText("b-public.pem");
    const std::vector<uint8_t> good = fixture("client-154.bin"), self = fixture("patcher-38.bin");
    // As the cases treat it, the signed file is the archive, then the signature, then a 24-byte
    // trailer. The trailer's fields at offsets 0, 4, 8 and 12 are the kind, build, archive size
    // and signature length.
    const size_t archive = fixture("update.zip").size(), tail = good.size() - 24;
    const UpdateKind client = UpdateKind::client, patcher = UpdateKind::patcher;
    // Every change to the trailer is expected to give forged rather than wrongKind or notNewer. So
    // the signature covers the trailer and is checked before the kind and the build, while losing
    // one byte gives notSigned instead.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string key;
        UpdateKind expected;
        uint32_t installed;
        UpdateVerdict verdict;
    } cases[] = {
        {"signed, newer", good, keyA, client, 153, UpdateVerdict::accepted},
        {"patcher update, newer", self, keyA, patcher, 37, UpdateVerdict::accepted},
        {"bare archive", fixture("update.zip"), keyA, client, 153, UpdateVerdict::notSigned},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), keyA, client, 153, UpdateVerdict::notSigned},
        {"bit flipped in the archive", changed(good, 40, 0, true), keyA, client, 153, UpdateVerdict::forged},
        {"bit flipped in the signature", changed(good, archive + 7, 0, true), keyA, client, 153, UpdateVerdict::forged},
        {"relabelled with a newer build", changed(good, tail + 4, 999), keyA, client, 153, UpdateVerdict::forged},
        {"relabelled as a patcher update", changed(good, tail, 2), keyA, patcher, 37, UpdateVerdict::forged},
        {"signed with another key", fixture("client-154-key-b.bin"), keyA, client, 153, UpdateVerdict::forged},
        {"patcher holds another key", good, keyB, client, 153, UpdateVerdict::forged},
        {"signature longer than the file", changed(good, tail + 12, 0xFFFFFFF0), keyA, client, 153,
         UpdateVerdict::forged},
        {"archive size off by one", changed(good, tail + 8, uint32_t(archive - 1)), keyA, client, 153,
         UpdateVerdict::forged},
        {"same build", good, keyA, client, 154, UpdateVerdict::notNewer},
        {"older build", good, keyA, client, 200, UpdateVerdict::notNewer},
        {"patcher update offered as a client update", self, keyA, client, 0, UpdateVerdict::wrongKind},
        {"client update offered as a patcher update", good, keyA, patcher, 0, UpdateVerdict::wrongKind},
        {"no public key", good, fixtureText("a-private.pem"), client, 153, UpdateVerdict::badKey},
    };
    for (const Case& c : cases) {
        SignedUpdate update;
        // Verdicts are compared as ints so that a mismatch prints as numbers.
        EXPECT_EQ(int(checkSignedUpdate(c.key, c.bytes.data(), c.bytes.size(), c.expected, c.installed, update)),
                  int(c.verdict))
            << c.name;
        // Only an accepted update is checked for its archive size, which must equal the size of
        // update.zip.
        if (c.verdict == UpdateVerdict::accepted) {
            EXPECT_EQ(update.archiveSize, archive) << c.name;
        }
    }
    // With 160 installed the verdict is notNewer, yet the update is still filled in, since
    // refusalText reports its build 154.
    SignedUpdate update;
    checkSignedUpdate(keyA, good.data(), good.size(), client, 160, update);
    EXPECT_EQ(refusalText(UpdateVerdict::notNewer, update, 160),
              "The update is build 154, not newer than build 160. Nothing was changed.");
}

TEST(UpdateNames, OnlyNamesInsideTheFolderMayBeInstalled)
{
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"NUV.EXE", true},         {"sounds/msg.wav", true},      {"skins\\dark\\main.bmp", true},
        {"skins/", true},          {"NUVPatch.ini", true},        {"", false},
        {"../NUV.EXE", false},     {"sounds/../../x.dll", false}, {"./NUV.EXE", false},
        {"/etc/passwd", false},    {"\\server\\share\\x", false}, {"C:/windows/system32/x.dll", false},
        {"C:x.dll", false},        {"readme.txt:stream", false},  {"a//b", false},
        {"trailing.", false},      {"trailing ", false},          {"CON", false},
        {"sounds/nul.wav", false}, {"com1.txt", false},           {"LPT9", false},
        {"con2.txt", true},        {"wild*.dll", false},          {"ctl\x01.txt", false},
        {"update.tmp", false},     {"Update.New/x.dll", false},   {"update.old", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updateNameIsSafe(c.name), c.safe) << c.name;
    // The length limit falls between these two: 258 characters pass and 259 do not.
    EXPECT_FALSE(updateNameIsSafe(std::string(259, 'n')));
    EXPECT_TRUE(updateNameIsSafe(std::string(258, 'n')));
}

// The first refused name in list order is reported, so "CON" after "../evil.dll" is never named.
// Repeats match regardless of case or of which separator is used, an empty name is reported as
// "(empty name)", and an empty string means every name passed.
TEST(UpdateNames, FirstUnsafeOrRepeatedNameIsReported)
{
    struct Case {
        std::vector<std::string> names;
        const char* refused;
    } cases[] = {
        {{"NUV.EXE", "sounds/", "sounds/msg.wav"}, ""},
        {{"NUV.EXE", "../evil.dll", "CON"}, "../evil.dll"},
        {{"readme.txt", "README.TXT"}, "README.TXT"},
        {{"sounds/msg.wav", "sounds\\MSG.wav"}, "sounds\\MSG.wav"},
        {{"a.txt", ""}, "(empty name)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstRefusedName(c.names), c.refused) << c.refused;
}

namespace {

// These paths are relative to the working folder, and each test builds and removes the tree under
// .\swap.
const std::string kInstall = ".\\swap\\install\\", kStaging = ".\\swap\\staging\\", kBackup = ".\\swap\\backup\\";

void put(const std::string& path, const std::string& text)
{
    createParents(path, nullptr);
    // Clears a read-only attribute that a previous case may have left, so the overwrite can open
    // the file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "(missing)";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool present(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An install folder with two old files and a staging folder with their new
// versions and two new files, one in a new folder.
class UpdateSwapTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Removes whatever an earlier test or run left, so every test starts from the same files.
        removeTree(".\\swap");
        put(kInstall + "a.txt", "old a");
        put(kInstall + "b.txt", "old b");
        put(kStaging + "a.txt", "new a");
        put(kStaging + "extras\\c.txt", "new c");
        put(kStaging + "b.txt", "new b");
        put(kStaging + "d.txt", "new d");
    }
    void TearDown() override
    {
        // A case may leave b.txt read-only, which would stop the tree from being removed.
        SetFileAttributesA((kInstall + "b.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        removeTree(".\\swap");
    }

    void expectOldState()
    {
        EXPECT_EQ(contents(kInstall + "a.txt"), "old a");
        EXPECT_EQ(contents(kInstall + "b.txt"), "old b");
        EXPECT_FALSE(present(kInstall + "extras"));
        EXPECT_FALSE(present(kInstall + "d.txt"));
    }

    // b.txt is third, so a failure on it comes after a.txt and extras\c.txt have already been
    // swapped in and must be undone.
    const std::vector<std::string> files = {"a.txt", "extras\\c.txt", "b.txt", "d.txt"};
};

}  // namespace

TEST_F(UpdateSwapTest, EveryFileGoesInAndNoBackupStays)
{
    SwapOutcome outcome = swapInStagedFiles(kInstall, kStaging, kBackup, files);
    EXPECT_EQ(outcome.result, SwapOutcome::swapped);
    EXPECT_EQ(contents(kInstall + "a.txt"), "new a");
    EXPECT_EQ(contents(kInstall + "b.txt"), "new b");
    EXPECT_EQ(contents(kInstall + "extras\\c.txt"), "new c");
    EXPECT_EQ(contents(kInstall + "d.txt"), "new d");
    EXPECT_FALSE(present(kBackup));
}

TEST_F(UpdateSwapTest, FailureHalfWayPutsEveryOldFileBack)
{
    struct Case {
        const char* name;
        bool readOnly;
    } cases[] = {{"read-only", true}, {"open in another program", false}};
    for (const Case& c : cases) {
        // The fixture sets up only once per test, so each case rebuilds the folders itself and
        // tears them down at the end.
        SetUp();
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.readOnly)
            SetFileAttributesA((kInstall + "b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        else
            held = CreateFileA((kInstall + "b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SwapOutcome outcome = swapInStagedFiles(kInstall, kStaging, kBackup, files);
        // Closed before the checks, since contents() could not read b.txt while it is held this
        // way.
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_EQ(outcome.result, SwapOutcome::rolledBack) << c.name;
        EXPECT_EQ(outcome.name, "b.txt") << c.name;
        expectOldState();
        EXPECT_FALSE(present(kBackup)) << c.name;
        TearDown();
    }
}

TEST_F(UpdateSwapTest, FolderInTheWayRefusesBeforeAnyChange)
{
    // Creates a folder named d.txt, the last file in the list. a.txt staying old shows that every
    // target is checked before the first one is replaced.
    put(kInstall + "d.txt\\kept.txt", "a folder named like a file of the update");
    SwapOutcome outcome = swapInStagedFiles(kInstall, kStaging, kBackup, files);
    EXPECT_EQ(outcome.result, SwapOutcome::refused);
    EXPECT_EQ(outcome.name, "d.txt");
    EXPECT_EQ(contents(kInstall + "a.txt"), "old a");
    EXPECT_EQ(contents(kInstall + "d.txt\\kept.txt"), "a folder named like a file of the update");
}

// Wine gives no count of a process's handles (GetProcessHandleCount says 0),
// so every handle value up to a bound far above this test's is probed.
int handlesOfThisProcess()
{
    int count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        // GetHandleInformation succeeds only on an open handle, so each success counts one;
        // stepping by 4 up to 0xfffc makes 16,383 probes.
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
    }
    return count;
}

// Each way through the swap and its helpers, the one that fails half-way
// included, closes every file it opened. (A folder search left open would
// not show: Wine closes its handle once the last entry is read.)
TEST_F(UpdateSwapTest, NoWayThroughLeavesAHandleOpen)
{
    const std::string readOnly = kInstall + "b.txt";
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"swap", [&] { swapInStagedFiles(kInstall, kStaging, kBackup, files); }},
        {"rollback",
         [&] {
             SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
             swapInStagedFiles(kInstall, kStaging, kBackup, files);
         }},
        {"flush",
         [&] {
             std::string failed;
             flushFiles(kStaging, files, failed);
         }},
        {"flush stopping at a missing file",
         [&] {
             std::string failed;
             flushFiles(kInstall, {"a.txt", "missing.txt", "b.txt"}, failed);
         }},
    };
    for (const Case& c : cases) {
        const int before = handlesOfThisProcess();
        c.run();
        EXPECT_EQ(handlesOfThisProcess(), before) << c.name;
        // If the probe found no handles, before and after would be equal without proving anything.
        ASSERT_GT(before, 0);
        // Restores the starting files, and clears b.txt's read-only attribute, before the next
        // case.
        TearDown();
        SetUp();
    }
}
