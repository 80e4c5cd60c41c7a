// The scan engine against Quake II status responders on loopback: the rows
// that reach the window, the loss over several requests, the list file rules
// and a stop in the middle of a scan.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ScanEngine.h"
#include "ScanMessages.h"
#include "ServerQuery.h"
#include "StatusResponder.h"
#include "ThreadCount.h"

namespace {

// A window that plays the scanner window's part toward the engine.
struct EngineWindow {
    ScanState state;
    std::vector<ServerRow> rows;
    bool ended = false;
    bool stopAfterFirstRow = false;
};

EngineWindow* g_window = nullptr;

LRESULT CALLBACK engineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case SCAN_STOP_PENDING:
        return g_window->state.stopPending;
    case SCAN_QUERY_DONE: {
        ServerQuery* query = reinterpret_cast<ServerQuery*>(wParam);
        g_window->rows.push_back(buildServerRow(query->outcome()));
        delete query;
        if (g_window->stopAfterFirstRow)
            RequestStop(g_window->state);
        return 0;
    }
    case SCAN_ENDED:
        // A sent message does not end GetMessage: wake the test's loop.
        g_window->ended = true;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class ScanEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = engineWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "SonarEngineTest";
        RegisterClassA(&windowClass);
    }

    void SetUp() override
    {
        g_window = &window_;
        handle_ = CreateWindowA("SonarEngineTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(handle_);
        SetFileAttributesA(kServerListFile, FILE_ATTRIBUTE_NORMAL);
        remove(kServerListFile);
        g_window = nullptr;
    }

    void writeList(const std::string& text)
    {
        FILE* file = fopen(kServerListFile, "wb");
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    void scan(int pto, int prq, int psc)
    {
        window_.state.settings = scanSettingsFrom(pto, prq, psc);
        ASSERT_TRUE(StartScan(handle_, window_.state));
        MSG msg;
        while (!window_.ended && GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    }

    std::map<std::string, const ServerRow*> rowsByName() const
    {
        std::map<std::string, const ServerRow*> byName;
        for (const ServerRow& row : window_.rows)
            byName[row.name] = &row;
        return byName;
    }

    EngineWindow window_;
    HWND handle_ = nullptr;
};

std::string entry(int port)
{
    return "127.0.0.1:" + std::to_string(port) + "\r\n";
}

const std::string kHeader = "\xff\xff\xff\xffprint\n";

TEST_F(ScanEngineTest, ReportsEveryListedServerOnce)
{
    StatusResponder arena(kHeader + "\\hostname\\Arena\\mapname\\q2dm1\\maxclients\\8\n3 40 \"Ranger\"\n");
    StatusResponder nameless(kHeader + "\\mapname\\base1\n");
    StatusResponder lossy(kHeader + "\\hostname\\Lossy\n", {1});
    StatusResponder silent(kHeader + "\\hostname\\Silent\n", {0, 1, 2});
    StatusResponder unlisted(kHeader + "\\hostname\\Unlisted\n");
    writeList(entry(arena.port()) + entry(nameless.port()) + entry(lossy.port()) + entry(silent.port()) +
              "no.such.host.invalid\r\n" + "127.0.0.1:" + std::to_string(unlisted.port()));
    scan(1, 3, 2);

    std::map<std::string, const ServerRow*> rows = rowsByName();
    ASSERT_EQ(4u, window_.rows.size());
    ASSERT_EQ(1u, rows.count("Arena"));
    const ServerRow& row = *rows["Arena"];
    EXPECT_EQ("q2dm1", row.map);
    EXPECT_EQ(8, row.maxClients);
    ASSERT_EQ(1, row.playerCount);
    EXPECT_STREQ(" Ranger", row.players[0].name);
    EXPECT_EQ(0, row.lost);
    EXPECT_EQ(arena.port(), row.port);
    EXPECT_EQ(htonl(INADDR_LOOPBACK), row.ipAddress);

    std::string namelessName = "127.0.0.1 - (TO)";
    // Both the nameless and the silent server carry the address name; tell
    // them apart by their answers.
    int answeredNameless = 0, silentRows = 0;
    for (const ServerRow& r : window_.rows) {
        if (r.name != namelessName)
            continue;
        if (r.answered()) {
            ++answeredNameless;
            EXPECT_EQ("base1", r.map);
        } else {
            ++silentRows;
            EXPECT_EQ(3, r.lost);
            EXPECT_TRUE(r.map.empty());
        }
    }
    EXPECT_EQ(1, answeredNameless);
    EXPECT_EQ(1, silentRows);
    ASSERT_EQ(1u, rows.count("Lossy"));
    EXPECT_EQ(1, rows["Lossy"]->lost);
    EXPECT_EQ("33%", lossText(rows["Lossy"]->lost, 3));
    EXPECT_EQ(0, unlisted.requests());
    EXPECT_EQ(3, silent.requests());
}

TEST_F(ScanEngineTest, EndsAtOnceWithoutAList)
{
    scan(1, 1, 5);
    EXPECT_TRUE(window_.ended);
    EXPECT_TRUE(window_.rows.empty());
}

// A list the user may read but not change, and that another program is
// writing while it keeps other writers out, is scanned all the same.
TEST_F(ScanEngineTest, ScansAListItCannotWrite)
{
    StatusResponder server(kHeader + "\\hostname\\Guarded\n");
    writeList(entry(server.port()));
    HANDLE writer = CreateFileA(kServerListFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileAttributesA(kServerListFile, FILE_ATTRIBUTE_READONLY));
    scan(1, 1, 1);
    CloseHandle(writer);
    ASSERT_EQ(1u, window_.rows.size());
    EXPECT_EQ("Guarded", window_.rows[0].name);
}

TEST_F(ScanEngineTest, StopsWithoutQueryingTheRest)
{
    StatusResponder server(kHeader + "\\hostname\\Busy\n");
    std::string list;
    for (int i = 0; i < 40; ++i)
        list += entry(server.port());
    writeList(list);
    window_.stopAfterFirstRow = true;
    scan(1, 1, 1);
    EXPECT_TRUE(window_.ended);
    EXPECT_EQ(1u, window_.rows.size());
    EXPECT_LE(server.requests(), 2);
}

// As when the program ends with a scan running: the wait answers the
// threads' messages and returns once none of them runs.
TEST_F(ScanEngineTest, StopAndWaitOutlastsEveryThreadOfTheScan)
{
    StatusResponder silent(kHeader + "\\hostname\\Silent\n", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::string list;
    for (int i = 0; i < 20; ++i)
        list += entry(silent.port());
    writeList(list);
    const int before = ThreadsOfThisProcess();
    window_.state.settings = scanSettingsFrom(1, 2, 5);
    ASSERT_TRUE(StartScan(handle_, window_.state));
    // Until every query thread waits for an answer; they ask the window
    // first whether to stop, so its messages are answered meanwhile.
    MSG sent;
    for (int tries = 0; tries < 100 && silent.requests() < 5; ++tries) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        PeekMessageA(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    StopScanAndWait(window_.state);
    MSG quit;  // left by the scan's end for a loop this test does not run
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_TRUE(window_.ended);
    EXPECT_EQ(before, ThreadsOfThisProcess());
    EXPECT_EQ(nullptr, window_.state.coordinatorThread.get());
    // The queries under way ran to their end: two requests each.
    EXPECT_EQ(10, silent.requests());
}

}  // namespace
