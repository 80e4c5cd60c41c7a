// The settings store against real INI files in the test's scratch folder:
// what counts as missing, when the user is shown a box, and how numbers read.
// Each case uses its own file, so no case sees another's leftovers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "BoxCatcher.h"
#include "SettingsFile.h"

namespace {

// Runs the settings store against INI files in the current directory. Each table case gets its own
// file from settingsForCase, which deletes any file of that name, writes the case's content and
// only then builds the store over it. A BoxCatcher is made just before the call under test, and
// its finish() hands back the message boxes shown meanwhile, so a case can count them and check
// their title and opening text. The tests cover reading text, reading numbers, writing and reading
// back, and a write into a folder that has since been removed.
std::string scratchPath(const std::string& baseName)
{
    char directory[MAX_PATH];
    GetCurrentDirectoryA(sizeof directory, directory);
    return std::string(directory) + "\\" + baseName + ".ini";
}

// nullptr: no file at all.
void writeIni(const std::string& baseName, const char* content)
{
    std::string path = scratchPath(baseName);
    // The file is deleted first so that nothing left by an earlier run survives, and with nullptr
    // content the case sees no file at all. The ASSERT_NE below only returns from this function,
    // not from the test.
    DeleteFileA(path.c_str());
    if (!content)
        return;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(content, file);
    std::fclose(file);
}

// A store over a file of its own, "NAME.ini" for the case numbered `number`
// of a table, holding `content` (nullptr: no file at all).
SettingsFile settingsForCase(const char* name, int number, const char* content)
{
    // For example "read" and case 3 give the base name "read3", which is the file read3.ini.
    const std::string baseName = name + std::to_string(number);
    writeIni(baseName, content);
    return SettingsFile(baseName.c_str());
}

// This is only the opening of the read-error box. The tests compare it as a prefix, because the
// box text goes on after the blank line.
std::string readBoxText(const std::string& path)
{
    return "Cannot read setting from INI file. (" + path + ")\n\n";
}

}  // namespace

TEST(SettingsFile, PathIsTheBaseNameInTheCurrentDirectory)
{
    SettingsFile settings("NUV");
    EXPECT_EQ(settings.path(), scratchPath("NUV"));
}

TEST(SettingsFile, ReadTellsPresentFromMissing)
{
    // Any spelling of "none" counts as missing and shows no box, while an empty value also fails
    // but shows exactly one box.
    struct Case {
        const char* name;
        const char* ini;
        const char* section;
        const char* key;
        // This is the buffer size passed to read. A size of 10 with the 12-character
        // "abcdefghijkl" leaves 9 characters and the NUL, which gives "abcdefghi".
        unsigned long size;
        bool result;
        const char* text;  // nullptr: not checked
        bool box;
    } cases[] = {
        {"present", "[Window]\r\nSkinM=HiDef\r\n", "Window", "SkinM", 64, true, "HiDef", false},
        {"missing file", nullptr, "Window", "SkinM", 64, false, nullptr, false},
        {"missing section", "[Other]\r\nSkinM=HiDef\r\n", "Window", "SkinM", 64, false, nullptr, false},
        {"missing key", "[Window]\r\nx=5\r\n", "Window", "SkinM", 64, false, nullptr, false},
        {"none lower case", "[Window]\r\nSkinM=none\r\n", "Window", "SkinM", 64, false, nullptr, false},
        {"NONE upper case", "[Window]\r\nSkinM=NONE\r\n", "Window", "SkinM", 64, false, nullptr, false},
        {"None mixed case", "[Window]\r\nSkinM=None\r\n", "Window", "SkinM", 64, false, nullptr, false},
        {"empty value", "[Window]\r\nSkinM=\r\n", "Window", "SkinM", 64, false, nullptr, true},
        {"password cut to 9", "[User]\r\nPW=abcdefghijkl\r\n", "User", "PW", 10, true, "abcdefghi", false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case a file of its own, read0.ini, read1.ini and so on, so one
        // case never reads another's content.
        const SettingsFile settings = settingsForCase("read", number++, c.ini);
        char buffer[64];
        // The catcher is made before read, so a box shown during the call is caught. Collecting
        // the boxes with finish() comes before any check.
        BoxCatcher catcher;
        bool result = settings.read(c.section, c.key, buffer, c.size);
        auto boxes = catcher.finish();
        EXPECT_EQ(result, c.result);
        if (c.text) {
            EXPECT_STREQ(buffer, c.text);
        }
        if (!c.box) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        // This ASSERT ends the whole test, so a case with the wrong number of boxes stops the
        // remaining cases.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "NUV Error");
        std::string head = readBoxText(settings.path());
        EXPECT_EQ(boxes[0].text.compare(0, head.size(), head), 0) << boxes[0].text;
    }
}

TEST(SettingsFile, ReadIntConvertsLikeADecimalNumber)
{
    // readInt gives -1 for a missing key, for "none" and for an empty value, and only the empty
    // value also shows a box. A quoted " 42" reads as 42, and 99999999999 is clamped to
    // 2147483647.
    struct Case {
        const char* name;
        const char* ini;
        int value;
        size_t boxes;
    } cases[] = {
        {"plain", "[User]\r\nID=600\r\n", 600, 0},
        {"leading blanks", "[User]\r\nID=\" 42\"\r\n", 42, 0},
        {"negative", "[User]\r\nID=-7\r\n", -7, 0},
        {"stops at first non-digit", "[User]\r\nID=12abc\r\n", 12, 0},
        {"no digits", "[User]\r\nID=abc\r\n", 0, 0},
        {"out of range is clamped", "[User]\r\nID=99999999999\r\n", 2147483647, 0},
        {"missing", "[User]\r\nPW=x\r\n", -1, 0},
        {"none", "[User]\r\nID=none\r\n", -1, 0},
        {"empty", "[User]\r\nID=\r\n", -1, 1},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFile settings = settingsForCase("int", number++, c.ini);
        BoxCatcher catcher;
        int value = settings.readInt("User", "ID");
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(catcher.finish().size(), c.boxes);
    }
}

TEST(SettingsFile, WrittenValuesReadBack)
{
    // Passing nullptr only deletes any roundtrip.ini left from an earlier run, so the first write
    // starts with no file.
    writeIni("roundtrip", nullptr);
    SettingsFile settings("roundtrip");
    // The values cover both ends of the 32-bit range. The lowest is written as -2147483647L - 1
    // because the literal 2147483648L does not fit a 32-bit long.
    for (long value : {0L, 1L, -1L, 600L, 2147483647L, -2147483647L - 1}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(settings.writeInt("Window", "h", value));
        EXPECT_EQ(settings.readInt("Window", "h"), value);
    }
    ASSERT_TRUE(settings.write("Server", "1", "nuv.example.net"));
    char host[64];
    ASSERT_TRUE(settings.read("Server", "1", host, sizeof host));
    EXPECT_STREQ(host, "nuv.example.net");
}

TEST(SettingsFile, FailedWriteShowsTheSaveBoxWithThePath)
{
    // The store keeps the path of a folder that is gone by the time it writes.
    CreateDirectoryA("gone", nullptr);
    // The store is built while "gone" is the current directory, so its path points into that
    // folder. The result of CreateDirectoryA is not checked, so a folder left over from an earlier
    // run still lets the test go on.
    ASSERT_TRUE(SetCurrentDirectoryA("gone"));
    SettingsFile settings("NUV");
    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    // This removal only succeeds on an empty folder, so it also shows that building the store
    // created no file.
    ASSERT_TRUE(RemoveDirectoryA("gone"));

    BoxCatcher catcher;
    bool written = settings.writeInt("Window", "x", 10);
    auto boxes = catcher.finish();
    EXPECT_FALSE(written);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "NUV Error");
    // The save box opens the same way as the read box but with "save ... to", followed by the
    // store's path.
    std::string head = "Cannot save setting to INI file. (" + std::string(settings.path()) + ")\n\n";
    EXPECT_EQ(boxes[0].text.compare(0, head.size(), head), 0) << boxes[0].text;
}
