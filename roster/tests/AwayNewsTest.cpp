// The Away and N/A message editor and the news window, driven from a helper
// thread while roster.dll runs them modally on the test's thread.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "DialogDriver.h"
#include "RosterFixture.h"

namespace {

// Control and button IDs that the helper thread drives in the dialogs.
enum : int { IDX_NEWS_HIDE = 1012, IDB_CONTINUE = 1013, IDE_TEXT = 1022 };
// DU_EditAway's results: SAVED after Continue, CANCELLED after Cancel.
const int SAVED = 10;
const int CANCELLED = 50;

class AwayAndNews : public RosterDll {
protected:
    int editAway(unsigned short status) { return get<int (*)(unsigned short)>("DU_EditAway")(status); }
    void showNews() { get<void (*)()>("DU_ShowNews")(); }
};

// Status 400 opens the Away editor and 500 the N/A editor, each with its own file and the caption
// the driver waits for.
const struct {
    unsigned short status;
    const char* path;
    const char* caption;
} AWAY_KINDS[] = {
    {400, ".\\data\\away.msg", "NUV - Set Away Message"},
    {500, ".\\data\\na.msg", "NUV - Set N/A Message"},
};

TEST_F(AwayAndNews, ContinueSavesTheTypedTextIn250Bytes)
{
    load();
    for (const auto& kind : AWAY_KINDS) {
        // The 250-byte file holds 8 characters and 242 NULs, so the editor shows only what comes
        // before the first NUL.
        WriteBytes(kind.path, std::string("old text") + std::string(242, '\0'));
        std::string shown;
        // The callback drives the dialog with this caption from the helper thread while editAway
        // runs it modally on this one.
        DialogDriver driver(kind.caption, [&](HWND dialog) {
            shown = ControlText(dialog, IDE_TEXT);
            SetDlgItemTextA(dialog, IDE_TEXT, "gone fishing");
            Press(dialog, IDB_CONTINUE);
        });
        EXPECT_EQ(editAway(kind.status), SAVED) << kind.caption;
        EXPECT_TRUE(driver.finish());
        EXPECT_EQ(shown, "old text");
        // The saved file is padded back to 250 bytes: 12 characters plus 238 NULs.
        EXPECT_EQ(ReadBytes(kind.path), "gone fishing" + std::string(238, '\0'));
    }
}

TEST_F(AwayAndNews, FullLengthTextKeepsItsFirst249CharactersAndAZero)
{
    load();
    DeleteFileA(".\\data\\away.msg");
    // 250 typed characters leave room for only 249 of them plus the terminating zero in the
    // 250-byte file.
    const std::string typed(250, 'z');
    DialogDriver driver("NUV - Set Away Message", [&](HWND dialog) {
        SetDlgItemTextA(dialog, IDE_TEXT, typed.c_str());
        Press(dialog, IDB_CONTINUE);
    });
    EXPECT_EQ(editAway(400), SAVED);
    EXPECT_TRUE(driver.finish());
    EXPECT_EQ(ReadBytes(".\\data\\away.msg"), std::string(249, 'z') + '\0');
}

TEST_F(AwayAndNews, CancelKeepsTheFile)
{
    load();
    const std::string before = "back soon" + std::string(241, '\0');
    WriteBytes(".\\data\\na.msg", before);
    DialogDriver driver("NUV - Set N/A Message", [](HWND dialog) {
        SetDlgItemTextA(dialog, IDE_TEXT, "never saved");
        // Cancel must leave the file unchanged to the byte, padding included.
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(editAway(500), CANCELLED);
    EXPECT_TRUE(driver.finish());
    EXPECT_EQ(ReadBytes(".\\data\\na.msg"), before);
}

// Lines of CRLF text, more than 1,000 bytes.
std::string LongNews()
{
    std::string news;
    // Each line is at least 40 bytes, so 60 lines exceed the 2000 bytes the test asserts.
    for (int line = 0; line < 60; ++line)
        news += "News line " + std::to_string(line) + ": servers moved, patch out.\r\n";
    return news;
}

TEST_F(AwayAndNews, NewsIsShownWholeUntilDismissedWithTheCheckBox)
{
    const std::string news = LongNews();
    ASSERT_GT(news.size(), 2000u);
    // Removes any earlier dismissal copy, so the first showing starts from news.dat alone.
    DeleteFileA("news.old");
    WriteBytes("news.dat", news);
    load();

    std::string shown;
    // First pass: closing without the check box must show the whole text and leave news.dat in
    // place.
    DialogDriver plain("[NUV] News", [&](HWND dialog) {
        shown = ControlText(dialog, IDE_TEXT);
        Press(dialog, IDCANCEL);
    });
    showNews();
    EXPECT_TRUE(plain.finish());
    EXPECT_EQ(shown, news);
    EXPECT_EQ(ReadBytes("news.dat"), news);

    // An existing news.old checks that a dismissal overwrites it rather than keeping the older
    // contents.
    WriteBytes("news.old", "older news");
    DialogDriver ticked("[NUV] News", [](HWND dialog) {
        SendDlgItemMessageA(dialog, IDX_NEWS_HIDE, BM_SETCHECK, BST_CHECKED, 0);
        Press(dialog, IDCANCEL);
    });
    showNews();
    EXPECT_TRUE(ticked.finish());
    // A ticked dismissal moves the text from news.dat to news.old.
    EXPECT_FALSE(Exists("news.dat"));
    EXPECT_EQ(ReadBytes("news.old"), news);

    DialogDriver none("[NUV] News", [](HWND dialog) { Press(dialog, IDCANCEL); });
    showNews();
    // With news.dat gone no news window opens, so the driver never finds its dialog.
    EXPECT_FALSE(none.finish());
    DeleteFileA("news.old");
}

}  // namespace
