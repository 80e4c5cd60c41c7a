// The Quake II status exchange with one server. Each request gets a fresh
// socket connected to the server, so a late answer to an earlier request is
// never taken for the current one.
#include "ServerQuery.h"

#include <cstring>

#include "conduit.h"

namespace {
// Sending uses sizeof, so all 20 bytes go out, the nine after the newline being zero.
const char kStatusRequest[20] = {'\xff', '\xff', '\xff', '\xff', 's', 't', 'a', 't', 'u', 's', '\n'};
}

ServerQuery::ServerQuery(const char* address, int port) : port_(port)
{
    // Addresses over 99 characters are cut; the last byte always ends the string.
    strncpy(address_, address, sizeof address_ - 1);
    address_[sizeof address_ - 1] = '\0';
}

ServerQuery::~ServerQuery()
{
    closeSocket();
}

void ServerQuery::closeSocket()
{
    socket_.reset();
}

bool ServerQuery::resolve()
{
    // Cleared first, so a server that cannot be resolved or never answers reports an empty reply
    // of size 0.
    memset(reply_, 0, sizeof reply_);
    received_ = 0;
    if (!DS_Resolve(address_, port_, &socketAddress_)) {
        status_ = QUERY_UNRESOLVED;
        return false;
    }
    ipAddress_ = socketAddress_.sin_addr.s_addr;
    return true;
}

bool ServerQuery::openSocket()
{
    closeSocket();
    socket_.reset(socket(AF_INET, SOCK_DGRAM, 0));
    if (!socket_) {
        status_ = QUERY_NO_SOCKET;
        return false;
    }
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // A zero port lets the system choose one; an address-in-use error is let through to the
    // connect.
    if (bind(socket_.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR &&
        WSAGetLastError() != WSAEADDRINUSE) {
        status_ = QUERY_BIND_FAILED;
        return false;
    }
    if (connect(socket_.get(), reinterpret_cast<sockaddr*>(&socketAddress_), sizeof socketAddress_) == SOCKET_ERROR) {
        status_ = QUERY_CONNECT_FAILED;
        return false;
    }
    return true;
}

bool ServerQuery::requestOnce(int replySeconds)
{
    if (!openSocket())
        return false;
    sentTick_ = GetTickCount();
    if (send(socket_.get(), kStatusRequest, sizeof kStatusRequest, 0) != sizeof kStatusRequest)
        return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_.get(), &readable);
    timeval wait = {replySeconds, 0};
    // Any result but 1 is a timeout (0) or an error, and the request counts as lost.
    if (select(0, &readable, nullptr, nullptr, &wait) != 1)
        return false;
    int got = recv(socket_.get(), reply_, sizeof reply_, 0);
    if (got <= 0)
        return false;
    // Only a successful receive sets received_, so after later failures the outcome still holds
    // the last answer that came in.
    received_ = got;
    return true;
}

void ServerQuery::exchange(const ScanSettings& settings)
{
    unsigned long sum = 0;
    unsigned long answered = 0;
    for (int i = 0; i < settings.requestsPerServer; ++i) {
        if (requestOnce(settings.replySeconds)) {
            // Unsigned subtraction stays right across a tick-count wrap. Example: answers after 40
            // and 60 ms plus one loss give ping 50 and one more in lost_; with no answer ping_
            // keeps kNoAnswerPing.
            sum += GetTickCount() - sentTick_;
            ++answered;
        } else {
            ++lost_;
        }
    }
    if (answered > 0)
        ping_ = sum / answered;
    closeSocket();
}

QueryOutcome ServerQuery::outcome() const
{
    // Its pointers refer to address_ and reply_, so the outcome is usable only while this query
    // lives.
    QueryOutcome outcome = {address_, port_, ipAddress_, ping_, lost_, reply_, static_cast<size_t>(received_)};
    return outcome;
}
