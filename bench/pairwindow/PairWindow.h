// What every minimal Win32 program pair of the benchmarks shares: one
// top-level window, one listener or one outgoing connection, the connection
// selected with WSAAsyncSelect, and the plain message loop. Two such
// programs run under the same Wine and in the same network namespaces as
// the two NUV.EXE they are the baseline for. A program says only what it
// adds: its class and title, what it does with received bytes and its own
// window messages.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "OwnedSocket.h"

namespace pair_window {

// The window message that carries the socket notices; a program's own
// messages come after it.
const UINT WM_SOCKET = WM_APP + 1;

struct Program {
    const char* className;
    // "TITLE connected" once the connection is up, which the benchmark waits for.
    const char* title;
    // Once the window is open, before the connection; may be null.
    void (*opened)(HWND window);
    // An FD_READ on the connection.
    void (*readable)(HWND window, SOCKET connection);
    // The window's other messages: true when handled (answered 0), false for
    // DefWindowProc. May be null.
    bool (*handled)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Sees each message of the loop before it is dispatched; may be null.
    void (*before)(const MSG& message);
};

// Runs `program` until its connection or its window closes: listening on
// `port` of every address when `address` is null (the window on the left of
// the screen), else connecting to it (on the right). The exit code: 0, or 1
// when Winsock, the listener or the connection failed.
int Run(const Program& program, const char* address, unsigned short port);

// The connection; an invalid socket until there is one.
SOCKET Peer();

}  // namespace pair_window
