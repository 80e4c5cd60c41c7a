/*
 * Tests the watch on running games. GameWatchDue decides from the status and the launch time
 * whether a check is due. RefreshSubspaceData reads the running game's window into a GAME_INFO
 * record and marks the window title. The data tests start the program at FAKE_SUBSPACE with its
 * arguments, wait for its window, and end the process afterwards.
 */
#include "GameWatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codes.h"

TEST(GameWatch, ChecksOnlyQuake2AndSubspaceAfterTheyHadTimeToStart)
{
    struct Case {
        unsigned status;
        DWORD sinceLaunch;
        bool due;
    };
    // Only the two watched statuses are ever due, and only from 10000 ms after launch; 9999 is not
    // yet due.
    const Case cases[] = {
        {STATUS_QUAKE2, 10000, true},  {STATUS_SUBSPACE, 10000, true}, {STATUS_QUAKE2, 9999, false},
        {STATUS_SUBSPACE, 0, false},   {STATUS_QUAKE, 60000, false},   {STATUS_FIRETEAM, 60000, false},
        {STATUS_ONLINE, 60000, false}, {STATUS_AWAY, 60000, false},
    };
    const DWORD launch = 0xFFFFF000;  // the tick count wraps while the game runs
    // The expectations hold only if the elapsed time survives the wrap: launch + 10000 wraps to
    // 0x1710.
    for (const Case& c : cases)
        EXPECT_EQ(c.due, GameWatchDue(c.status, launch, launch + c.sinceLaunch)) << c.status << " " << c.sinceLaunch;
}

// A running stand-in Subspace; ends it when the test is done.
class RunningSubspace {
public:
    explicit RunningSubspace(const char* arguments)
    {
        std::string command = std::string("\"") + FAKE_SUBSPACE + "\" " + arguments;
        STARTUPINFOA start = {sizeof start};
        // If starting fails, process_ stays zeroed so the destructor skips cleanup, and window_
        // stays null so the test's assertion fails.
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process_))
            return;
        WaitForInputIdle(process_.hProcess, 10000);
        // Polls up to 100 times, 100 ms apart, for about ten seconds.
        for (int tries = 0; tries < 100 && !(window_ = FindWindowA("SubSpaceClass", nullptr)); ++tries)
            Sleep(100);
    }
    ~RunningSubspace()
    {
        if (!process_.hProcess)
            return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    RunningSubspace(const RunningSubspace&) = delete;
    RunningSubspace& operator=(const RunningSubspace&) = delete;

    HWND window() const { return window_; }
    std::string title() const
    {
        char text[256] = {};
        GetWindowTextA(window_, text, sizeof text);
        return text;
    }

private:
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

GAME_INFO Filled(char fill)
{
    // Every byte is filled, so any field the refresh does not write still shows the fill.
    GAME_INFO record;
    std::memset(&record, fill, sizeof record);
    return record;
}

TEST(SubspaceData, ReadsZoneAndPlayerAndMarksTheTitleOnce)
{
    RunningSubspace game("Trench Wars|Bob");
    ASSERT_NE(nullptr, game.window());
    ASSERT_TRUE(WatchedGameRunning(STATUS_SUBSPACE));

    GAME_INFO record = Filled('x');
    // The "zone|player" argument comes back as serverName and gameName. Byte 24 of gameName keeps
    // its 'x', and mapName is left alone. The title is rewritten once, and a second refresh leaves
    // it as it is.
    RefreshSubspaceData(record);
    EXPECT_STREQ("Trench Wars", record.serverName);
    EXPECT_STREQ("Bob", record.gameName);
    EXPECT_EQ('x', record.gameName[24]) << "only 24 bytes of the name are read";
    EXPECT_EQ('x', record.mapName[0]);
    EXPECT_EQ("Subspace [NUV]", game.title());

    RefreshSubspaceData(record);
    EXPECT_EQ("Subspace [NUV]", game.title());
}

TEST(SubspaceData, NoGameLeavesTheRecordAlone)
{
    // With no game running, the record stays byte-for-byte the same.
    ASSERT_FALSE(WatchedGameRunning(STATUS_SUBSPACE));
    GAME_INFO record = Filled('x');
    RefreshSubspaceData(record);
    const GAME_INFO untouched = Filled('x');
    EXPECT_EQ(0, std::memcmp(&untouched, &record, sizeof record));
}
