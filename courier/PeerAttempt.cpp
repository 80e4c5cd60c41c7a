/*
 * Handles one attempt to deliver a message block straight to a peer. Start connects the link to
 * the peer's address. OnConnectResult takes over the socket and posts the block. OnSocketEvent
 * passes on notifications for that socket only: it flushes on FD_WRITE and reads the reply on
 * FD_READ or FD_CLOSE. The attempt counts as Delivered only when the reply shows it was answered.
 */
#include "PeerAttempt.h"

#include "OwnedSocket.h"
#include "codes.h"
#include "conduit.h"

namespace {

// Only a connected result carries a socket, which is owned from here on; a
// failed one carries an error code.
OwnedSocket ConnectedSocket(WPARAM code, LPARAM socket)
{
    return OwnedSocket(code >= DS_CONNECTED ? static_cast<SOCKET>(socket) : INVALID_SOCKET);
}

}  // namespace

PeerAttempt::PeerAttempt(HWND window, const std::string& block)
    : link_(window, DS_MSG_RESULT, DS_MSG_EVENT), block_(block)
{
}

void PeerAttempt::Start(uint32_t address, int port)
{
    in_addr peer;
    peer.s_addr = address;
    link_.connect(inet_ntoa(peer), port);
}

void PeerAttempt::DropLateConnection(WPARAM code, LPARAM socket)
{
    // The socket is wrapped only so that it is closed. A connection that arrives after the attempt
    // has ended is not kept.
    ConnectedSocket(code, socket).reset();
}

PeerAttempt::Outcome PeerAttempt::OnConnectResult(WPARAM code, LPARAM socket)
{
    // The socket is wrapped before the checks, so the socket of a duplicate or useless result is
    // still closed when the wrapper goes out of scope.
    OwnedSocket connected = ConnectedSocket(code, socket);
    if (link_.connected())
        return Outcome::Pending;  // a second result for a connection that already stands: dropped
    if (!connected)
        return Outcome::Unreachable;
    // release() hands ownership to the link, so the wrapper does not close the socket.
    link_.setSocket(connected.release());
    return link_.postBlock(block_) ? Outcome::Pending : Outcome::Unreachable;
}

PeerAttempt::Outcome PeerAttempt::OnSocketEvent(WPARAM socket, LPARAM event)
{
    // Notifications for any other socket, such as an earlier one, are ignored.
    if (!link_.connected() || socket != link_.socket())
        return Outcome::Pending;
    if (WSAGETSELECTERROR(event))
        return reply_.Answered() ? Outcome::Delivered : Outcome::Unreachable;
    switch (WSAGETSELECTEVENT(event)) {
    case FD_READ:
        return ReadReply(false);
    case FD_CLOSE:
        return ReadReply(true);
    case FD_WRITE:
        link_.flush();
        return Outcome::Pending;
    default:
        return Outcome::Pending;
    }
}

PeerAttempt::Outcome PeerAttempt::ReadReply(bool closed)
{
    char bytes[PeerReply::AWAY_TEXT_FIELD];
    while (!reply_.Complete()) {
        // Room() limits each read to what the reply still needs.
        const int got = recv(link_.socket(), bytes, static_cast<int>(reply_.Room()), 0);
        if (got > 0) {
            reply_.Add(bytes, static_cast<size_t>(got));
            continue;
        }
        // Would-block means waiting for the next FD_READ. After FD_CLOSE, or on any other error,
        // whatever has arrived is final.
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && !closed)
            return Outcome::Pending;
        break;  // ended, or broke: nothing more will come
    }
    return reply_.Answered() ? Outcome::Delivered : Outcome::Unreachable;
}
