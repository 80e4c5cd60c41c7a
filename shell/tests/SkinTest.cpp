// Skins under Wine: listing the skins folder, loading and keeping a skin,
// tiling the middle bitmap, and the palette read from web.pal.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ErrorReporter.h"
#include "Program.h"
#include "Skin.h"
#include "SkinPainter.h"
#include "TestBitmapFile.h"
#include "WebPalette.h"

namespace {

// Distinct pure colours let each painted row be traced back to the bitmap that drew it.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0);

// The bitmap files in the order the file system hands them out.
std::vector<std::string> EnumerationOrder()
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA data;
    // Keeps the order the file system gives, unsorted. The list is empty when the folder is
    // missing or holds no bitmaps.
    HANDLE search = FindFirstFileA("skins\\*.bmp", &data);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
        files.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    FindClose(search);
    return files;
}

// A fresh skins folder in the test's scratch folder.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Empties any skins folder left by an earlier test, so each test sees only the files it
        // adds.
        CreateDirectoryA("skins", nullptr);
        for (const std::string& file : EnumerationOrder())
            DeleteFileA(("skins\\" + file).c_str());
        Program::setErrors(&errors_);
    }
    void TearDown() override { Program::setErrors(nullptr); }

    // Each file is a 4-pixel-wide bitmap with one red row; its content does not matter for
    // listing.
    static void addFile(const std::string& name) { WriteTestBitmap("skins\\" + name, 4, {kRed}); }
    static void addSkin(const std::string& name)
    {
        // A skin is made of its -T, -M and -B bitmaps.
        for (const char* part : {"-T.bmp", "-M.bmp", "-B.bmp"})
            addFile(name + part);
    }

    ErrorReporter errors_;
};

}  // namespace

TEST_F(SkinFolder, ListsEachSkinOnceInEnumerationOrderAndSkipsFilesWithoutDash)
{
    // Foo and foo count as one skin, since case is ignored. Plain.bmp has no dash and is skipped.
    // Zed-x-T.bmp names the skin Zed-x, because the name ends at the last dash.
    for (const char* file : {"Foo-T.bmp", "Foo-M.bmp", "foo-B.bmp", "Plain.bmp", "Zed-x-T.bmp", "Abc-M.bmp"})
        addFile(file);
    std::vector<std::string> expected;
    // The expected names are worked out from the same enumeration, so the test holds however the
    // file system orders its files.
    for (const std::string& file : EnumerationOrder()) {
        const size_t dash = file.rfind('-');
        if (dash == std::string::npos)
            continue;
        const std::string name = file.substr(0, dash);
        bool seen = false;
        for (const std::string& known : expected)
            seen = seen || lstrcmpiA(known.c_str(), name.c_str()) == 0;
        if (!seen)
            expected.push_back(name);
    }
    // Three names: Foo, Zed-x and Abc.
    ASSERT_EQ(expected.size(), 3u);

    Skin skin;
    skin.listSkins();
    EXPECT_EQ(skin.names(), expected);
    skin.listSkins();
    EXPECT_EQ(skin.names(), expected) << "a second listing starts from an empty list";
}

TEST_F(SkinFolder, FailedSelectionKeepsThePreviousSkin)
{
    addSkin("Good");
    // Broken has no -B bitmap, so selecting it fails.
    addFile("Broken-T.bmp");
    addFile("Broken-M.bmp");
    SkinPainter painter;
    ASSERT_TRUE(painter.selectSkin("Good"));
    EXPECT_FALSE(painter.selectSkin("Broken"));
    EXPECT_FALSE(painter.selectSkin("Missing"));
    EXPECT_STREQ(painter.skinName(), "Good");
}

TEST_F(SkinFolder, SelectsByCommandFromTheFreshList)
{
    addSkin("Good");
    SkinPainter painter;
    // With only Good present there is no second skin for 5001. Once Other is added, 5001 finds it,
    // because the list is read fresh.
    EXPECT_FALSE(painter.selectSkinByCommand(5001));
    addSkin("Other");
    const std::vector<std::string> names = painter.skinNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(painter.selectSkinByCommand(5001));
    EXPECT_EQ(painter.skinName(), names[1]);
}

TEST_F(SkinFolder, PaintTilesTheMiddleBetweenTopAndBottom)
{
    // The top is four red rows and the middle is three rows, white then two green. The bottom is
    // five blue rows, and all three are 6 pixels wide.
    WriteTestBitmap("skins\\Tile-T.bmp", 6, {kRed, kRed, kRed, kRed});
    WriteTestBitmap("skins\\Tile-M.bmp", 6, {kWhite, kGreen, kGreen});
    WriteTestBitmap("skins\\Tile-B.bmp", 6, {kBlue, kBlue, kBlue, kBlue, kBlue});
    Skin skin;
    ASSERT_TRUE(skin.load("Tile"));

    // (17 - 5 - 4) / 3 = 2, so three middle tiles start at 4, 7 and 10; the
    // third one shows in rows 10 and 11 before the bottom starts at 12.
    const int height = 17;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 6, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all = {0, 0, 6, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    skin.paint(dc, height);

    const COLORREF expected[height] = {kRed,   kRed,   kRed,   kRed,  kWhite, kGreen, kGreen, kWhite, kGreen,
                                       kGreen, kWhite, kGreen, kBlue, kBlue,  kBlue,  kBlue,  kBlue};
    // Samples column 3, inside the 6-pixel width.
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(GetPixel(dc, 3, y), expected[y]) << "row " << y;
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST(WebPalette, MissingOrShortFileFillsBlack)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;  // after the 24-byte header; empty: no file
        bool writeFile;
        int colouredEntries;
    };
    // Each entry is four bytes: blue, green and red, then a pad byte. The expected values below
    // take red from byte 2 and blue from byte 0.
    std::vector<unsigned char> two = {1, 2, 3, 0, 4, 5, 6, 0};
    std::vector<unsigned char> twoAndAHalf = two;
    twoAndAHalf.insert(twoAndAHalf.end(), {7, 8});
    // Entries without four whole bytes in the file come out black with PC_NOCOLLAPSE, so half an
    // entry counts as none.
    const Case cases[] = {
        {"missing", {}, false, 0},
        {"header only", {}, true, 0},
        {"two entries", two, true, 2},
        {"cut inside the third entry", twoAndAHalf, true, 2},
    };
    for (const Case& test : cases) {
        DeleteFileA("web-test.pal");
        if (test.writeFile) {
            std::ofstream out("web-test.pal", std::ios::binary);
            // The header bytes can be anything; only what follows the first kWebPaletteHeaderBytes
            // becomes colours.
            out.write(std::string(kWebPaletteHeaderBytes, 'H').data(), kWebPaletteHeaderBytes);
            out.write(reinterpret_cast<const char*>(test.bytes.data()), test.bytes.size());
        }
        PALETTEENTRY entries[kPaletteColours];
        // Filling every entry with 0xEE first shows that all of them are written, not just those
        // read from the file.
        std::memset(entries, 0xEE, sizeof entries);
        ReadWebPalette("web-test.pal", entries);
        for (int i = 0; i < kPaletteColours; ++i) {
            const unsigned char* entry = i < test.colouredEntries ? &test.bytes[i * 4] : nullptr;
            const PALETTEENTRY want = {static_cast<BYTE>(entry ? entry[2] : 0), static_cast<BYTE>(entry ? entry[1] : 0),
                                       static_cast<BYTE>(entry ? entry[0] : 0), PC_NOCOLLAPSE};
            EXPECT_EQ(std::memcmp(&entries[i], &want, sizeof want), 0) << test.name << ", entry " << i;
        }
    }
}
