// Ad rotation: the built-in info files, the cycle through the bitmaps that
// exist, and no repaint when there is nothing to show.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AdPanel.h"
#include "BuiltInAds.h"
#include "MainLayout.h"
#include "TestBitmapFile.h"

namespace {

// Builds the ad path with a three-digit number: (7, "i") gives ads\ad007.adi, the info file, and
// an empty suffix names the bitmap.
std::string AdFile(int number, const char* suffix)
{
    char name[32];
    std::snprintf(name, sizeof name, "ads\\ad%.3d.ad%s", number, suffix);
    return name;
}

// A missing file gives an empty vector.
std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AdFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts without bitmaps or info files 0–7. Validating the window afterwards
        // leaves only the panel's own invalidations for GetUpdateRect to see.
        CreateDirectoryA("ads", nullptr);
        for (int i = 0; i < 8; ++i) {
            DeleteFileA(AdFile(i, "").c_str());
            DeleteFileA(AdFile(i, "i").c_str());
        }
        window_ =
            CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 199, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window_);
        ValidateRect(window_, nullptr);
    }
    void TearDown() override { DestroyWindow(window_); }

    // An 8-pixel-wide bitmap with one blue row.
    static void addBitmap(int number) { WriteTestBitmap(AdFile(number, ""), 8, {RGB(0, 0, 255)}); }

    HWND window_ = nullptr;
};

}  // namespace

TEST_F(AdFolder, BuiltInInfoFilesAreRewrittenAtEveryStart)
{
    {
        // The first panel, destroyed at once, writes the info files; the user's edit to file 0
        // then shows that constructing the second panel overwrites it.
        AdPanel first(window_, kBuiltInAds, std::size(kBuiltInAds));
    }
    std::ofstream(AdFile(0, "i"), std::ios::binary | std::ios::trunc) << "edited by the user";
    AdPanel second(window_, kBuiltInAds, std::size(kBuiltInAds));

    for (size_t i = 0; i < std::size(kBuiltInAds); ++i) {
        const std::vector<char> bytes = ReadAll(AdFile(static_cast<int>(i), "i"));
        ASSERT_EQ(bytes.size(), 3260u) << "ad " << i;
        // Each info file is 3260 zero-filled bytes, with the address from offset 0 and the text
        // from offset 260.
        std::vector<char> expected(3260, '\0');
        std::memcpy(&expected[0], kBuiltInAds[i].address, std::strlen(kBuiltInAds[i].address));
        std::memcpy(&expected[260], kBuiltInAds[i].text, std::strlen(kBuiltInAds[i].text));
        EXPECT_EQ(bytes, expected) << "ad " << i;
    }
    EXPECT_EQ(GetFileAttributesA(AdFile(6, "i").c_str()), INVALID_FILE_ATTRIBUTES) << "only six are built in";
}

TEST_F(AdFolder, CyclesUpToTheFirstMissingBitmap)
{
    for (int i = 0; i < 3; ++i)
        addBitmap(i);
    AdPanel panel(window_, kBuiltInAds, std::size(kBuiltInAds));
    // With only bitmaps 0–2, showNext walks 0, 1, 2 and wraps back to 0.
    const int expected[] = {0, 1, 2, 0, 1, 2, 0};
    for (int number : expected) {
        // Validating before each step leaves only that step's invalidation in the update
        // rectangle, which must equal the ad panel.
        ValidateRect(window_, nullptr);
        panel.showNext();
        EXPECT_STREQ(panel.record().address, kBuiltInAds[number].address);
        RECT dirty;
        ASSERT_TRUE(GetUpdateRect(window_, &dirty, FALSE));
        EXPECT_TRUE(EqualRect(&dirty, &MainLayout::kAdPanel));
    }
}

TEST_F(AdFolder, WithoutBitmapsNothingIsRepainted)
{
    AdPanel panel(window_, kBuiltInAds, std::size(kBuiltInAds));
    for (int i = 0; i < 3; ++i) {
        panel.showNext();
        RECT dirty;
        EXPECT_FALSE(GetUpdateRect(window_, &dirty, FALSE));
        // Without any bitmap the cycle never moves off 0.
        EXPECT_EQ(panel.nextAd(), 0);
    }
}

TEST_F(AdFolder, InfoFileWithoutTerminatorsIsCutInsideTheRecord)
{
    addBitmap(0);
    AdPanel panel(window_, kBuiltInAds, std::size(kBuiltInAds));
    // Rewritten after construction with no NUL anywhere, so showNext must terminate both fields
    // itself: 259 address characters and 2999 text characters, one short of the 260- and 3000-byte
    // fields.
    std::ofstream(AdFile(0, "i"), std::ios::binary | std::ios::trunc) << std::string(3260, 'x');
    panel.showNext();
    EXPECT_EQ(std::strlen(panel.record().address), 259u);
    EXPECT_EQ(std::strlen(panel.record().text), 2999u);
    const std::string balloon = panel.balloonText();
    // The balloon shows the text, a blank line, the address in brackets, a blank line, then the
    // call to click.
    EXPECT_EQ(balloon, std::string(2999, 'x') + "\n\n(" + std::string(259, 'x') + ")\n\nClick Now To Jump Here");
}
