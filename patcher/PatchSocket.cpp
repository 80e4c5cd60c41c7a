/*
 * Wraps the patcher's TCP socket: create makes it, starting Winsock when needed and trying once
 * more; renew drops the handle and clears outOfDate before creating again; sendAll sends a buffer
 * in pieces, waiting on select before each send.
 */
#include "PatchSocket.h"

#include "PatchReports.h"

namespace {
const long kSendWaitSeconds = 10;
}

bool PatchSocket::create()
{
    socket_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // Only a WSANOTINITIALISED failure starts Winsock; any other failure goes straight to the
    // error box.
    if (!socket_ && WSAGetLastError() == WSANOTINITIALISED) {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        socket_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    }
    if (socket_)
        return true;
    socketErrorReport("Unable to create socket.");
    return false;
}

bool PatchSocket::renew()
{
    socket_.reset();
    outOfDate = false;
    return create();
}

bool PatchSocket::sendAll(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(socket_.get(), &writable);
        timeval wait = {kSendWaitSeconds, 0};
        // select returns 0 on timeout and SOCKET_ERROR on failure; both end the send.
        if (select(0, nullptr, &writable, nullptr, &wait) <= 0) {
            socketErrorReport("Timeout on send().");
            return false;
        }
        int count =
            send(socket_.get(), reinterpret_cast<const char*>(bytes.data() + sent), int(bytes.size() - sent), 0);
        if (count == SOCKET_ERROR || count == 0) {
            socketErrorReport(sendFailureText(count));
            return false;
        }
        sent += size_t(count);
    }
    return true;
}
