// Shared by courier's window tests: a fixture that records the calls courier
// makes into roster, through the table it hands courier, and closes every window a test left open, a main window
// that answers courier's questions, and a stand-in peer; loopback sockets
// and the message pump come from loopback.h.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback.h"
#include "records.h"
#include "TestThread.h"

struct LoggedMessage {
    uint32_t userNumber;
    std::string text;
    int length;
    bool outgoing;
};

class CourierTest : public ::testing::Test {
public:
    // The calls into roster during the test.
    static std::vector<LoggedMessage> logged;
    static std::vector<void*> killed;

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};

// Runs the messages already queued and those they cause, briefly.
void PumpPending();

// This thread's top-level windows of a class, oldest first.
std::vector<HWND> ThreadWindows(const char* className);
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);
// The text box of a facade information window.
std::string InfoText(HWND info);
// The information window with that title, or null.
HWND FindInfo(const std::string& title);
void Click(HWND dialog, int id);

// Answers the main window's questions: own status and number, and the
// server socket (0: not logged in).
class MainWindowDouble {
public:
    MainWindowDouble();
    ~MainWindowDouble();
    MainWindowDouble(const MainWindowDouble&) = delete;
    MainWindowDouble& operator=(const MainWindowDouble&) = delete;

    HWND Handle() const { return window_; }
    unsigned serverSocket = 0;
    std::optional<LRESULT> onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_;
};

// A port on which nothing listens: connects to it are refused.
u_short RefusingPort();

// A client on the peer road: accepts one connection, reads the event block
// and hands the socket to `answer`. Runs on its own thread so the test's
// thread can pump the compose window's messages.
class PeerDouble {
public:
    explicit PeerDouble(std::function<void(SOCKET)> answer);
    ~PeerDouble();
    PeerDouble(const PeerDouble&) = delete;
    PeerDouble& operator=(const PeerDouble&) = delete;

    u_short Port() const { return port_; }
    // The block as received; waits for the thread to end.
    std::string Block();

private:
    void Serve();

    OwnedSocket listener_;
    u_short port_ = 0;
    std::function<void(SOCKET)> answer_;
    std::string block_;
    TestThread thread_;
};

uint32_t Loopback();
