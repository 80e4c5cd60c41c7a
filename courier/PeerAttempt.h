// The first road of a message: straight to the addressee's client. Connects,
// sends the message as the connection's first event block and waits for the
// answer (a zero byte or an away text), which proves the message arrived.
// The owning window passes on its result and event messages.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "PeerReply.h"
#include "SocketLink.h"

class PeerAttempt {
public:
    enum class Outcome { Pending, Delivered, Unreachable };

    // `block`: the message's whole event block (BuildMessageBlock).
    PeerAttempt(HWND window, const std::string& block);
    PeerAttempt(const PeerAttempt&) = delete;
    PeerAttempt& operator=(const PeerAttempt&) = delete;

    // `address` as in USER_INFO_STRUCT: IPv4 in network byte order.
    void Start(uint32_t address, int port);
    Outcome OnConnectResult(WPARAM code, LPARAM socket);
    Outcome OnSocketEvent(WPARAM socket, LPARAM event);
    std::string AwayText() const { return reply_.AwayText(); }

    // A connection that came in after its attempt was given up.
    static void DropLateConnection(WPARAM code, LPARAM socket);

private:
    Outcome ReadReply(bool closed);

    SocketLink link_;
    PeerReply reply_;
    std::string block_;
};
