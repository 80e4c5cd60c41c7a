// Owns one Winsock socket and closes it when dropped.
#pragma once

#include <winsock2.h>

class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(SOCKET socket) : socket_(socket) {}
    ~SocketHandle() { Close(); }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    SOCKET Get() const { return socket_; }
    bool Valid() const { return socket_ != INVALID_SOCKET; }
    void Reset(SOCKET socket)
    {
        Close();
        socket_ = socket;
    }
    // Gives the socket to a new owner, who closes it.
    SOCKET Detach()
    {
        SOCKET socket = socket_;
        socket_ = INVALID_SOCKET;
        return socket;
    }
    void Close()
    {
        if (Valid())
            closesocket(Detach());
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
};
