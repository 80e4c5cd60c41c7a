// The Comm Log dialog as the contact menu opens it: the lists of a log file,
// refreshing when a message is logged, Clear, Delete and the rewritten file,
// and a logged message reopened in the message window.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RosterFixture.h"
#include "RosterRes.h"

namespace {

const uint32_t CONTACT = 42;
const char LOG_PATH[] = ".\\data\\42.clg";
const RECT LIST = {0, 0, 200, 124};
enum : int {
    CMD_COMM_LOG = 62,
    IDE_SHOW_TEXT = 203,  // courier's message window
};

// A record laid out by hand, its text with the NUL the list writes.
std::string LogRecord(const char* text, bool outgoing, uint32_t time)
{
    // The length counts the NUL, so "one" gives 4.
    const uint32_t length = static_cast<uint32_t>(std::strlen(text) + 1);
    std::string bytes(reinterpret_cast<const char*>(&length), 4);
    bytes += std::string(1, outgoing ? '\x01' : '\0') + std::string(3, '\0');
    // Layout: 4-byte length, direction byte and 3 padding bytes, 4-byte time, the word 1, the text
    // with its NUL, then 4 zero bytes, which makes 16 + text + 4 bytes.
    bytes += std::string(reinterpret_cast<const char*>(&time), 4) + std::string("\x01\0\0\0", 4);
    return bytes + std::string(text, length) + std::string(4, '\0');
}

const std::string ONE = LogRecord("one", false, 100);
const std::string TWO = LogRecord("two", true, 200);
const std::string THREE = LogRecord("three", false, 300);

std::string ItemText(HWND list, int item, int column)
{
    // The buffer limits read-back text to 511 characters plus the NUL.
    char text[512] = {};
    LVITEMA request = {};
    request.iSubItem = column;
    request.pszText = text;
    request.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&request));
    return text;
}

class CommLog : public RosterDll {
protected:
    void SetUp() override
    {
        RosterDll::SetUp();
        // Removes a directory the rewrite-failure test may have left behind, so the log's .new
        // file can be created.
        RemoveDirectoryA(".\\data\\42.clg.new");
    }
    void TearDown() override
    {
        for (HWND dialog : opened)
            DestroyWindow(dialog);
        RemoveDirectoryA(".\\data\\42.clg.new");
        RosterDll::TearDown();
    }

    // Right-clicks the contact's row and picks "Comm Log".
    HWND open()
    {
        // Notes any log window already open, so open() must find a different one.
        HWND before = FindWindowA("NUVUHist", nullptr);
        commandOnFirstRow(CMD_COMM_LOG, LIST);
        HWND dialog = FindWindowA("NUVUHist", nullptr);
        EXPECT_NE(dialog, nullptr);
        EXPECT_NE(dialog, before);
        opened.push_back(dialog);
        return dialog;
    }
    HWND openWith(const std::string& log)
    {
        WriteBytes(LOG_PATH, log);
        loadWith({Record(CONTACT, "alpha")});
        return open();
    }
    // The descriptions of a list, top to bottom.
    static std::vector<std::string> Texts(HWND dialog, int id)
    {
        HWND list = GetDlgItem(dialog, id);
        std::vector<std::string> texts;
        const int count = ListView_GetItemCount(list);
        for (int item = 0; item < count; ++item)
            texts.push_back(ItemText(list, item, 2));
        return texts;
    }
    static void SelectTab(HWND dialog, int tab) { TabCtrl_SetCurSel(GetDlgItem(dialog, IDC_LOG_TABS), tab); }
    static void SelectItem(HWND dialog, int id, int item)
    {
        ListView_SetItemState(GetDlgItem(dialog, id), item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }
    void logMessage(const char* text, bool outgoing)
    {
        USER_INFO_STRUCT user = Record(CONTACT, "alpha");
        // Passes the text with its NUL, and a count that includes the NUL.
        std::string copy(text, std::strlen(text) + 1);
        get<void (*)(USER_INFO_STRUCT, char*, int, bool)>("DU_LogMsg")(user, &copy[0], static_cast<int>(copy.size()),
                                                                       outgoing);
    }

    // Every dialog open() found; TearDown destroys them.
    std::vector<HWND> opened;
};

using Lines = std::vector<std::string>;

TEST_F(CommLog, ListsEntriesNewestFirstAndRefreshesWhenAMessageIsLogged)
{
    HWND dialog = openWith(ONE + TWO + THREE);
    char caption[100] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "(NUV) Comm Log: alpha (42)");
    // ONE and THREE are incoming and TWO outgoing; newest first follows the times 300, 200, 100.
    EXPECT_EQ(Texts(dialog, IDL_LOG_INCOMING), (Lines{"three", "one"}));
    EXPECT_EQ(Texts(dialog, IDL_LOG_OUTGOING), (Lines{"two"}));
    EXPECT_EQ(Texts(dialog, IDL_LOG_ALL), (Lines{"three", "two", "one"}));
    EXPECT_EQ(ItemText(GetDlgItem(dialog, IDL_LOG_ALL), 1, 0), "Message");
    // The incoming tab is shown first; the other lists stay hidden until their tab is chosen.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDL_LOG_INCOMING)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDL_LOG_OUTGOING)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDL_LOG_ALL)));

    // A second dialog for the same contact: logging must refresh every open log, not only the
    // newest.
    HWND second = open();
    logMessage("four", true);
    for (HWND shown : {dialog, second}) {
        EXPECT_EQ(Texts(shown, IDL_LOG_OUTGOING), (Lines{"four", "two"}));
        EXPECT_EQ(Texts(shown, IDL_LOG_ALL), (Lines{"four", "three", "two", "one"}));
    }
}

TEST_F(CommLog, AContactWithoutALogOpensEmptyAndTheFirstMessageCreatesIt)
{
    loadWith({Record(CONTACT, "alpha")});
    HWND dialog = open();
    EXPECT_TRUE(Texts(dialog, IDL_LOG_ALL).empty());
    logMessage("hello", false);
    EXPECT_EQ(Texts(dialog, IDL_LOG_INCOMING), (Lines{"hello"}));
    // 20 bytes of fixed fields (16 before the text and 4 after) plus "hello" and its NUL.
    EXPECT_EQ(ReadBytes(LOG_PATH).size(), 20u + 6u);

    Press(dialog, IDCANCEL);
    EXPECT_FALSE(IsWindow(dialog));
    // Cancel already destroyed the window, so TearDown must not destroy it again.
    opened.clear();
}

TEST_F(CommLog, ClearOnIncomingKeepsTheOutgoingEntries)
{
    HWND dialog = openWith(ONE + TWO + THREE);
    // Clear acts on the shown incoming tab, so only the outgoing TWO stays in the file.
    Press(dialog, IDB_LOG_CLEAR);
    EXPECT_EQ(ReadBytes(LOG_PATH), TWO);
    EXPECT_TRUE(Texts(dialog, IDL_LOG_INCOMING).empty());
    EXPECT_EQ(Texts(dialog, IDL_LOG_OUTGOING), (Lines{"two"}));
    EXPECT_EQ(Texts(dialog, IDL_LOG_ALL), (Lines{"two"}));
}

TEST_F(CommLog, DeleteRemovesTheSelectedEntryFromEveryListAndTheFile)
{
    HWND dialog = openWith(ONE + TWO + THREE);
    SelectTab(dialog, 2);
    // In the newest-first list, index 2 is the oldest record.
    SelectItem(dialog, IDL_LOG_ALL, 2);  // "one"
    Press(dialog, IDB_LOG_DELETE);
    EXPECT_EQ(ReadBytes(LOG_PATH), TWO + THREE);
    EXPECT_EQ(Texts(dialog, IDL_LOG_INCOMING), (Lines{"three"}));
    EXPECT_EQ(Texts(dialog, IDL_LOG_ALL), (Lines{"three", "two"}));
}

TEST_F(CommLog, BadRecordEndsTheListAndAFailedRewriteKeepsTheOldFile)
{
    // A header announcing a length the reader rejects, so reading stops here and THREE is never
    // reached.
    uint32_t huge = 2041;
    const std::string bad = std::string(reinterpret_cast<const char*>(&huge), 4) + std::string(12, '\0');
    const std::string log = ONE + TWO + bad + THREE;
    HWND dialog = openWith(log);
    EXPECT_EQ(Texts(dialog, IDL_LOG_ALL), (Lines{"two", "one"}));

    // Writing fails because a directory already holds the temporary file's name.
    CreateDirectoryA(".\\data\\42.clg.new", nullptr);  // the new file cannot be written
    Press(dialog, IDB_LOG_CLEAR);
    // The failed rewrite leaves the whole original file, the bad record and THREE included.
    EXPECT_EQ(ReadBytes(LOG_PATH), log);
    EXPECT_EQ(Texts(dialog, IDL_LOG_INCOMING), (Lines{"one"}));  // shows what the file holds

    RemoveDirectoryA(".\\data\\42.clg.new");
    // Tab 1 is outgoing, so clearing it drops TWO and leaves ONE as the only readable record
    // written back.
    SelectTab(dialog, 1);
    Press(dialog, IDB_LOG_CLEAR);
    EXPECT_EQ(ReadBytes(LOG_PATH), ONE);  // the unreadable rest goes
}

TEST_F(CommLog, CutLogShowsTheWholeRecordsBeforeTheCut)
{
    // Cutting the last 3 bytes of TWO leaves that record incomplete, so ONE is the only whole
    // record.
    HWND dialog = openWith(ONE + TWO.substr(0, TWO.size() - 3));
    EXPECT_EQ(Texts(dialog, IDL_LOG_ALL), (Lines{"one"}));
}

TEST_F(CommLog, DoubleClickReopensTheMessageInTheMessageWindow)
{
    HWND dialog = openWith(ONE + TWO);
    SelectTab(dialog, 1);
    SelectItem(dialog, IDL_LOG_OUTGOING, 0);
    // Builds the double-click notification the list view would send, and delivers it straight to
    // the dialog.
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = GetDlgItem(dialog, IDL_LOG_OUTGOING);
    click.hdr.idFrom = IDL_LOG_OUTGOING;
    click.hdr.code = NM_DBLCLK;
    click.iItem = 0;
    SendMessageA(dialog, WM_NOTIFY, IDL_LOG_OUTGOING, reinterpret_cast<LPARAM>(&click));
    HWND message = FindWindowA("NUVGotMsg", nullptr);
    ASSERT_NE(message, nullptr);
    char text[100] = {};
    GetDlgItemTextA(message, IDE_SHOW_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "two");
    // Cancel closes the message window, which the next check confirms.
    SendMessageA(message, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(message));
}

}  // namespace
