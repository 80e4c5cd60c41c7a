// What every minimal Win32 program pair of the benchmarks shares: one
// top-level window, one listener or one outgoing connection, the connection
// selected with WSAAsyncSelect, and the plain message loop. Two such
// programs run under the same Wine and in the same network namespaces as
// the two NUV.EXE they are the baseline for.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "OwnedSocket.h"

namespace pair_window {

// The window message that carries the socket notices.
const UINT WM_SOCKET = WM_APP + 1;

// Winsock for the life of the program.
class Winsock {
public:
    Winsock() { started_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~Winsock()
    {
        if (started_)
            WSACleanup();
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    bool started() const { return started_; }

private:
    WSADATA data_ = {};
    bool started_ = false;
};

// Registers the class and shows the program's one window, titled `title`;
// the listening side on the left of the screen, the other on the right.
HWND OpenWindow(const char* className, const char* title, WNDPROC procedure, bool left);

// A listener on `port` of every address whose connection requests come to
// `window` as WM_SOCKET (FD_ACCEPT); an empty owner on failure.
OwnedSocket Listen(HWND window, unsigned short port);

// The accepted connection on an FD_ACCEPT of `listener`, or an empty owner.
OwnedSocket Accept(SOCKET listener);

// Blocking: the benchmark starts the listener first and waits for its window.
OwnedSocket Connect(const char* address, unsigned short port);

// Turns Nagle off (both pairs exchange small messages that must not wait),
// selects `events` of `connection` to `window` as WM_SOCKET and adds
// " connected" to the window's title, which the benchmark waits for.
void Established(HWND window, SOCKET connection, long events);

// The plain message loop; `before` (may be null) sees each message first.
int RunMessageLoop(void (*before)(const MSG&));

}  // namespace pair_window
