// Turns a socket's WSAAsyncSelect notices off for one batch of reads or
// accepts, and back on when dropped.
//
// Every read or accept re-enables the notice, and Winsock posts a new one
// whenever more is waiting, so under a flood a batch of N reads queues N
// notices, each of which queues N more. The window's queue then grows faster
// than it drains, and a peer arriving after the flood waits behind the
// leftovers. Turned back on, the socket posts a single notice if more is
// waiting. The socket stays non-blocking meanwhile.
#pragma once

#include <winsock2.h>

class PausedNotices {
public:
    PausedNotices(SOCKET socket, HWND window, UINT message, long events)
        : socket_(socket), window_(window), message_(message), events_(events)
    {
        WSAAsyncSelect(socket_, window_, 0, 0);
    }
    ~PausedNotices() { WSAAsyncSelect(socket_, window_, message_, events_); }
    PausedNotices(const PausedNotices&) = delete;
    PausedNotices& operator=(const PausedNotices&) = delete;

private:
    SOCKET socket_;
    HWND window_;
    UINT message_;
    long events_;
};
