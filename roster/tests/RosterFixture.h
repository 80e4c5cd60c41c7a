// The stand-ins and helpers of the roster.dll tests: the folder the library
// reads and writes, the records and event blocks it is fed, a main window
// that answers its questions, and the fixture that loads and unloads it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "GdiHandles.h"
#include "client_records.h"

const uint32_t TEST_NET_ADDRESS = 0x010200c0;   // 192.0.2.1: pings go nowhere
const uint32_t OTHER_NET_ADDRESS = 0x076433c6;  // 198.51.100.7: someone else
const int WHOLE_BLOCK = INT_MIN;                // newEvent: the length is the block's size

// ---- files -------------------------------------------------------------

void WriteBytes(const char* path, const std::string& bytes);
bool Exists(const char* path);
// Empty when the file cannot be read.
std::string ReadBytes(const char* path);
// No list.dat, an empty data folder.
void ClearFolder();
std::string MessageFile(uint32_t number);

// ---- records -----------------------------------------------------------

USER_INFO_STRUCT Record(uint32_t number, const char* nickname);
std::string Bytes(const USER_INFO_STRUCT& info);
std::string Block(uint16_t type, uint32_t sender, const std::string& payload, FILETIME_RAW time = {7, 9});
std::string Message(uint32_t sender, const char* text);

// ---- ping datagrams -----------------------------------------------------

// A contact's ping port: a UDP socket on port 2655 of a loopback address of
// its own (Wine's process ids repeat across prefixes, so an address taken by
// a test running beside this one is skipped).
class PingCatcher {
public:
    struct Seen {
        uint16_t code;
        uint16_t status;
        uint32_t sender;
        uint32_t target;
    };
    PingCatcher();
    ~PingCatcher();
    PingCatcher(const PingCatcher&) = delete;
    PingCatcher& operator=(const PingCatcher&) = delete;

    bool bound() const { return bound_; }
    uint32_t address() const { return address_; }
    // The next datagram that came within `ms`; false when none did.
    bool next(int ms, Seen* seen);

private:
    SOCKET socket_;
    bool bound_ = false;
    uint32_t address_ = 0;
};

// ---- the main window and the library -----------------------------------

// Closes, as the user would, the windows the libraries opened on this
// thread (messages, chats, dialogs): left open, they would outlive their
// window procedures when the libraries are unloaded.
void CloseLibraryWindows();

// Answers the library's questions as the main program does.
class MainWindowDouble {
public:
    enum { MAIN_WINDOW_WIDTH = 240, MAIN_WINDOW_HEIGHT = 600 };
    MainWindowDouble();
    ~MainWindowDouble() { DestroyWindow(window_); }
    MainWindowDouble(const MainWindowDouble&) = delete;
    MainWindowDouble& operator=(const MainWindowDouble&) = delete;

    HWND handle() const { return window_; }
    // Whether anything was invalidated since the last validate().
    bool repaintPending() const;
    void validate() { ValidateRect(window_, nullptr); }
    unsigned ownStatus = 300;
    unsigned long ownNumber = 5;
    GAME_INFO* ownGame = nullptr;
    // What the last launch request (1041) carried.
    GAME_INFO launchedGame = {};
    unsigned launchedStatus = 0;
    // What 1037 answers: the server connection, 0 for none.
    unsigned serverSocket = 0;
    // The texts of the boxes asked for by posted 1029s, once pumped.
    std::vector<std::string> boxes;
    // Handles what was posted to this thread.
    void pump();

    std::optional<LRESULT> onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_;
};

class RosterDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        ClearFolder();
    }
    void TearDown() override { unload(); }

    // As NUV.EXE does: the library is loaded, then started with the window.
    void load()
    {
        attach();
        get<void (*)(void*)>("DU_Init")(window.handle());
    }
    void attach()
    {
        module_ = LoadLibraryA("roster.dll");
        ASSERT_NE(module_, nullptr);
    }
    // Unloads without the shutdown call.
    void detach()
    {
        FreeLibrary(module_);
        module_ = nullptr;
    }
    // As NUV.EXE quits: its windows go, the library is shut down, unloaded.
    void unload()
    {
        if (module_) {
            CloseLibraryWindows();
            get<void (*)()>("DU_Shutdown")();
            FreeLibrary(module_);
        }
        module_ = nullptr;
    }
    template <typename Function>
    Function get(const char* name)
    {
        auto function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    void addUser(const USER_INFO_STRUCT& info, bool loading)
    {
        get<void (*)(USER_INFO_STRUCT, bool)>("DU_AddUser")(info, loading);
    }
    void newEvent(const std::string& block, unsigned socket, bool relayed, int length = WHOLE_BLOCK,
                  uint32_t fromAddress = TEST_NET_ADDRESS)
    {
        std::string copy = block;
        in_addr from;
        from.s_addr = fromAddress;
        get<void (*)(char*, int, unsigned, in_addr, bool)>("DU_NewEvent")(
            &copy[0], length == WHOLE_BLOCK ? static_cast<int>(copy.size()) : length, socket, from, relayed);
    }
    bool isVar(unsigned long number, int index) { return get<bool (*)(unsigned long, int)>("DU_IsVar")(number, index); }
    char* getVar(unsigned long number, unsigned long index)
    {
        return get<char* (*)(unsigned long, unsigned long)>("DU_GetVar")(number, index);
    }
    bool doNextEvent() { return get<bool (*)()>("DU_DoNextEvent")(); }
    bool eventIcon(std::string* icon, std::string* title)
    {
        char iconName[100] = {};
        char text[300] = {};
        const bool blinking = get<bool (*)(bool, char*, char*)>("DU_EventIcon")(true, iconName, text);
        *icon = iconName;
        *title = text;
        return blinking;
    }
    void info(unsigned long number, unsigned short status, bool answered, uint32_t fromAddress = TEST_NET_ADDRESS)
    {
        in_addr address;
        address.s_addr = fromAddress;
        get<void (*)(unsigned long, in_addr, unsigned short, bool)>("DU_Info")(number, address, status, answered);
    }
    void loadWith(const std::vector<USER_INFO_STRUCT>& records)
    {
        std::string file;
        for (const auto& record : records)
            file += Bytes(record);
        WriteBytes("list.dat", file);
        load();
    }

    // Paints the list into a memory bitmap, right-clicks its first row and
    // picks the command from the contact menu.
    void commandOnFirstRow(unsigned short command, RECT list = {0, 0, 200, 300})
    {
        {
            ScopedDC screen(nullptr);
            OwnedDC dc(CreateCompatibleDC(screen.get()));
            GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.get(), list.right, list.bottom));
            ScopedSelect selected(dc.get(), bitmap.get());
            get<void (*)(void*, RECT)>("DU_Paint")(dc.get(), list);
        }
        get<void (*)(int, int, RECT)>("DU_Hilight")(50, 10, list);
        EXPECT_TRUE(get<bool (*)()>("DU_RClick")());
        get<void (*)(unsigned short)>("DU_RCommand")(command);
    }

    MainWindowDouble window;

private:
    HMODULE module_ = nullptr;
};
