// The scanner window driven as the user would: Update scans the list, rows
// show their texts, a selected server lists its players and rules, a header
// click sorts and is remembered, Stop and close end cleanly.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "SpyRes.h"
#include "StatusResponder.h"
#include "ThreadCount.h"
#include "sonar.h"

namespace {

const std::string kHeader = "\xff\xff\xff\xffprint\n";

// One CR LF-ended list line per loopback server, since the list reader drops a last line without a
// line end.
std::string entry(int port)
{
    return "127.0.0.1:" + std::to_string(port) + "\r\n";
}

// A list of 30 entries of one server: with a server that never answers,
// a scan of it lasts.
std::string LongListOf(int port)
{
    std::string list;
    for (int i = 0; i < 30; ++i)
        list += entry(port);
    return list;
}

// Binary mode writes the CR LF line ends exactly as given.
void writeFile(const char* path, const std::string& text)
{
    FILE* file = fopen(path, "wb");
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

// The window's settings live in NUV.ini in the current directory, the same file SetUp resets and
// setting reads.
std::string iniPath()
{
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    return std::string(folder) + "\\NUV.ini";
}

// "NONE" is returned when the key is missing, so a test can tell an absent key from a written one.
std::string setting(const char* section, const char* key)
{
    char text[100];
    GetPrivateProfileStringA(section, key, "NONE", text, sizeof text, iniPath().c_str());
    return text;
}

class ScanWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }

    // Each test starts from a fresh ini with 1-second replies, 2 requests per server and 3 query
    // threads; the 2 requests are why Lossy, with one request dropped, shows 50%.
    void SetUp() override
    {
        DeleteFileA(iniPath().c_str());
        WritePrivateProfileStringA("Spy", "pto", "1", iniPath().c_str());
        WritePrivateProfileStringA("Spy", "prq", "2", iniPath().c_str());
        WritePrivateProfileStringA("Spy", "psc", "3", iniPath().c_str());
    }

    // Destroys the window if a test left it open, and removes the list file the tests write.
    void TearDown() override
    {
        if (IsWindow(window_))
            DestroyWindow(window_);
        DeleteFileA("q2serv.txt");
    }

    void open()
    {
        // The window is then found by its class name, NUVSpy.
        DG_StartSpy(nullptr, 600);
        window_ = FindWindowA("NUVSpy", nullptr);
        ASSERT_TRUE(window_);
        status_ = FindWindowExA(window_, nullptr, STATUSCLASSNAMEA, nullptr);
        servers_ = GetDlgItem(window_, IDC_SERVER_LIST);
    }

    std::string status(int part)
    {
        char text[100] = "";
        SendMessageA(status_, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // Runs the window's messages until part 0 shows `text` (a safety limit,
    // not a timing check).
    bool pumpUntilStatus(const char* text)
    {
        // Query results reach the window as messages on this thread, so they must be dispatched
        // here before the status can change; 3000 rounds with a 10 ms sleep bound the wait.
        for (int round = 0; round < 3000; ++round) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (status(0) == text)
                return true;
            Sleep(10);
        }
        return false;
    }

    std::string cell(HWND list, int item, int column)
    {
        char text[260] = "";
        ListView_GetItemText(list, item, column, text, sizeof text);
        return text;
    }

    // Rows are looked up by the name in column 0 because sorting moves them; -1 means no row has
    // that name.
    int findRow(const char* name)
    {
        for (int i = 0; i < ListView_GetItemCount(servers_); ++i) {
            if (cell(servers_, i, 0) == name)
                return i;
        }
        return -1;
    }

    void command(int id) { SendMessageA(window_, WM_COMMAND, id, 0); }

    // Builds the LVN_COLUMNCLICK notification that a header click sends to the parent, so sorting
    // runs through the window's own WM_NOTIFY handling.
    void clickHeader(HWND list, int column)
    {
        NMLISTVIEW click = {};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = GetDlgCtrlID(list);
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageA(window_, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    }

    HWND window_ = nullptr;
    HWND status_ = nullptr;
    HWND servers_ = nullptr;
};

// Arena answers every request, Lossy drops the first of its two, and silent drops both, so two
// servers count as updated and one as a timeout.
TEST_F(ScanWindowTest, ScansListsSelectsSortsAndCloses)
{
    StatusResponder arena(kHeader + "\\hostname\\Arena\\mapname\\q2dm1\\gamename\\ctf\\maxclients\\8\\dmflags\\16\n"
                                    "3 40 \"Ranger\"\n7 20 \"Bitterman\"\n");
    StatusResponder lossy(kHeader + "\\hostname\\Lossy\\map\\base1\n", {0});
    StatusResponder silent(kHeader, {0, 1});
    writeFile("q2serv.txt", entry(arena.port()) + entry(lossy.port()) + entry(silent.port()));
    open();
    char title[100];
    GetWindowTextA(window_, title, sizeof title);
    EXPECT_STREQ("(NUV) Quake2 Scanner", title);
    EXPECT_EQ("Ready.", status(0));

    command(IDM_UPDATE);
    ASSERT_TRUE(pumpUntilStatus("Done!"));
    EXPECT_EQ("2 Updated (1 TimeOut)", status(2));
    ASSERT_EQ(3, ListView_GetItemCount(servers_));

    int row = findRow("Arena");
    ASSERT_GE(row, 0);
    EXPECT_EQ("127.0.0.1", cell(servers_, row, 2));
    EXPECT_EQ(std::to_string(arena.port()), cell(servers_, row, 3));
    EXPECT_EQ("q2dm1", cell(servers_, row, 4));
    // Players over maxclients, each padded to two digits: 2 of 8 shows as 02/08.
    EXPECT_EQ("02/08", cell(servers_, row, 5));
    EXPECT_EQ("ctf", cell(servers_, row, 6));
    EXPECT_EQ("0%", cell(servers_, row, 7));
    int lossyRow = findRow("Lossy");
    ASSERT_GE(lossyRow, 0);
    // Without maxclients, the players cell stays empty.
    EXPECT_EQ("", cell(servers_, lossyRow, 5));
    EXPECT_EQ("50%", cell(servers_, lossyRow, 7));
    int silentRow = findRow("127.0.0.1 - (TO)");
    ASSERT_GE(silentRow, 0);
    EXPECT_EQ("9999", cell(servers_, silentRow, 1));
    EXPECT_EQ("100%", cell(servers_, silentRow, 7));

    ListView_SetItemState(servers_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    HWND players = GetDlgItem(window_, IDC_PLAYER_LIST);
    HWND rules = GetDlgItem(window_, IDC_RULE_LIST);
    ASSERT_EQ(2, ListView_GetItemCount(players));
    EXPECT_EQ(" Bitterman", cell(players, 0, 0));  // sorted by name
    EXPECT_EQ("7", cell(players, 0, 1));
    // Five info pairs plus the 19 dmflags rows.
    EXPECT_EQ(5 + 19, ListView_GetItemCount(rules));

    clickHeader(players, 1);  // Frags, ascending, then descending
    EXPECT_EQ(" Ranger", cell(players, 0, 0));
    clickHeader(players, 1);
    EXPECT_EQ(" Bitterman", cell(players, 0, 0));
    // The D keys hold 1 after an ascending sort and 0 after a descending one, as the server checks
    // below also show.
    EXPECT_EQ("0", setting("Scanner", "SortUsersD"));
    // An ascending rule sort keeps the listed order, so after the descending click the last rule
    // moves to the top.
    const std::string lastRule = cell(rules, ListView_GetItemCount(rules) - 1, 0);
    clickHeader(rules, 0);  // Name: ascending as listed, then descending
    clickHeader(rules, 0);
    EXPECT_EQ(lastRule, cell(rules, 0, 0));
    EXPECT_EQ("0", setting("Scanner", "SortRulesD"));

    // SortServers records column 1, and the silent server's 9999 ping puts it last.
    clickHeader(servers_, 1);  // Ping, ascending: the silent server last
    EXPECT_EQ("127.0.0.1 - (TO)", cell(servers_, 2, 0));
    EXPECT_EQ("1", setting("Scanner", "SortServers"));
    EXPECT_EQ("1", setting("Scanner", "SortServersD"));
    clickHeader(servers_, 1);
    EXPECT_EQ("127.0.0.1 - (TO)", cell(servers_, 0, 0));
    EXPECT_EQ("0", setting("Scanner", "SortServersD"));

    // Exit closes the window and stores its geometry, with the width written as 640.
    command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ("640", setting("Scanner", "w"));
    EXPECT_NE("NONE", setting("Scanner", "x"));
}

// Thirty entries that are never answered keep the scan busy, so Stop lands while it runs and fewer
// than 30 rows appear.
TEST_F(ScanWindowTest, StopEndsAScanEarly)
{
    StatusResponder silent(kHeader, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    writeFile("q2serv.txt", LongListOf(silent.port()));
    open();
    command(IDM_UPDATE);
    EXPECT_EQ("Scanning...", status(0));
    command(IDM_STOP);
    ASSERT_TRUE(pumpUntilStatus("Stopped."));
    EXPECT_LT(ListView_GetItemCount(servers_), 30);
    command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(window_));
}

// As when the program ends with the scanner open in the middle of a scan:
// the window goes without a close, and takes every thread of the scan with it.
TEST_F(ScanWindowTest, DestroyedMidScanLeavesNoThreadRunning)
{
    StatusResponder silent(kHeader, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    writeFile("q2serv.txt", LongListOf(silent.port()));
    open();
    // Counted after the window is open, so only the scan's own threads can change the count.
    const int before = ThreadsOfThisProcess();
    command(IDM_UPDATE);
    // Until the query threads wait for answers (a safety limit, not a timing check).
    for (int round = 0; round < 300 && silent.requests() < 3; ++round) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        // Waits up to 10 ms for any input, so the loop neither spins nor leaves the window's
        // messages waiting.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    ASSERT_GE(silent.requests(), 3);
    // More threads than before shows that the scan is running when the window is destroyed.
    ASSERT_GT(ThreadsOfThisProcess(), before);
    DestroyWindow(window_);
    EXPECT_FALSE(IsWindow(window_));
    // DestroyWindow alone, with no exit command, must bring the thread count back to what it was
    // before the scan.
    EXPECT_EQ(before, ThreadsOfThisProcess());
}

}  // namespace
