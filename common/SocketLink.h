// Owns one connected socket and its receive area: the server connection and
// every peer connection. Notifications for the socket go to `window` as the
// result and event messages of the socket layer.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "records.h"

class SocketLink {
public:
    SocketLink(HWND window, unsigned short resultMessage, unsigned short eventMessage);
    virtual ~SocketLink();
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    // For a link made before its window exists.
    void attach(HWND window) { window_ = window; }
    void connect(const char* host, int port);
    // One whole message into `out`; false when none is complete yet.
    bool receive(PACKET_DATA* out);
    void reselect(HWND window, unsigned short resultMessage, unsigned short eventMessage);
    bool send(int type, const void* data, int length);
    void close();

    unsigned socket() const { return socket_; }
    void setSocket(unsigned socket) { socket_ = socket; }
    HWND window() const { return window_; }

private:
    unsigned socket_ = 0;
    HWND window_;
    unsigned short resultMessage_;
    unsigned short eventMessage_;
    // Room for a whole message of the largest size, header included, so
    // that one can always complete.
    char area_[sizeof(PACKET_DATA)];
    int held_ = 0;
};
