/*
 * Tests the game table and the settings used for launching. FindGame finds a game by either of its
 * two command numbers or by its status number. LocationDialog fills an open-file request from the
 * game's Dir and File keys, and StoreChosenLocation splits a chosen path back into those keys.
 * ConnectParameters builds the connect argument from a server record.
 */
#include "GameLauncher.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <cstring>
#include <string>

#include "TestSettings.h"

TEST(GameTable, LookupByCommandOrStatus)
{
    struct Case {
        unsigned number;
        const char* section;  // nullptr: no game
    };
    // Each game has two neighbouring commands and one status. Numbers in between, such as 37, 60
    // and 625, find nothing.
    const Case cases[] = {
        {39, "Quake"},    {40, "Quake"},    {605, "Quake"},    {41, "Subspace"}, {42, "Subspace"}, {615, "Subspace"},
        {43, "Unreal"},   {44, "Unreal"},   {610, "Unreal"},   {45, "Tanarus"},  {46, "Tanarus"},  {620, "Tanarus"},
        {47, "Quake II"}, {48, "Quake II"}, {600, "Quake II"}, {58, "Fireteam"}, {59, "Fireteam"}, {630, "Fireteam"},
        {0, nullptr},     {37, nullptr},    {300, nullptr},    {625, nullptr},   {60, nullptr},
    };
    for (const Case& c : cases) {
        const GameRow* game = FindGame(c.number);
        if (!c.section) {
            EXPECT_EQ(nullptr, game) << c.number;
            continue;
        }
        ASSERT_NE(nullptr, game) << c.number;
        EXPECT_STREQ(c.section, game->section) << c.number;
    }
}

TEST(LocationDialog, AsksForAnExeWhereTheGameWas)
{
    TestSettings settings;
    settings.set("Quake II", "Dir", "C:\\Games\\Quake2\\");
    settings.set("Quake II", "File", "quake2.exe");
    HWND owner = GetDesktopWindow();
    const LocationDialog dialog(*FindGame(47), owner);
    const OPENFILENAMEA& request = dialog.request();

    EXPECT_STREQ("Choose Quake II Location", request.lpstrTitle);
    const char filter[] = "EXE Files (*.exe)\0*.exe\0All Files (*.*)\0*.*\0";
    EXPECT_EQ(0, std::memcmp(filter, request.lpstrFilter, sizeof filter));  // with the closing double NUL
    EXPECT_STREQ("exe", request.lpstrDefExt);
    EXPECT_EQ(0x10180Cu, request.Flags);
    EXPECT_STREQ("C:\\Games\\Quake2\\", request.lpstrInitialDir);
    // The request starts from the stored file name, in a 260-character buffer that the dialog
    // writes the choice into.
    EXPECT_STREQ("quake2.exe", request.lpstrFile);
    EXPECT_EQ(260u, request.nMaxFile);
    EXPECT_EQ(owner, request.hwndOwner);
}

TEST(LocationDialog, MissingSettingsStartEmpty)
{
    TestSettings settings;
    // Missing Dir and File keys give empty strings, not null pointers.
    const LocationDialog dialog(*FindGame(58), nullptr);
    EXPECT_STREQ("Choose Fireteam Location", dialog.request().lpstrTitle);
    EXPECT_STREQ("", dialog.request().lpstrInitialDir);
    EXPECT_STREQ("", dialog.request().lpstrFile);
}

TEST(StoreChosenLocation, SplitsAtTheFileName)
{
    struct Case {
        const char* path;
        WORD offset;
        const char* dir;
        const char* file;
    };
    // offset is the index where the file name starts: D:\ss.exe with 3 gives Dir "D:\" and File
    // "ss.exe". All cases use command 43, so they land in that game's section.
    const Case cases[] = {
        {"C:\\Games\\Quake2\\quake2.exe", 16, "C:\\Games\\Quake2\\", "quake2.exe"},
        {"D:\\ss.exe", 3, "D:\\", "ss.exe"},
        {"Z:\\a b\\Unreal.exe", 7, "Z:\\a b\\", "Unreal.exe"},
    };
    for (const Case& c : cases) {
        TestSettings settings;
        StoreChosenLocation(*FindGame(43), c.path, c.offset);
        EXPECT_EQ(c.dir, settings.get("Unreal", "Dir")) << c.path;
        EXPECT_EQ(c.file, settings.get("Unreal", "File")) << c.path;
    }
}

TEST(ConnectParameters, DottedAddressAndPort)
{
    GAME_INFO server = {};
    // inet_addr returns the address in network byte order, and the expected text shows it dotted
    // again, with the port in decimal.
    server.serverAddress = inet_addr("192.168.1.20");
    server.serverPort = 27910;
    EXPECT_EQ("+connect 192.168.1.20:27910", ConnectParameters(server));
}
