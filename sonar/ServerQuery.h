// One server while it is being queried: made by the coordinating thread,
// filled by a query thread, read and freed by the window thread. It owns the
// UDP socket of its last request.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "ScanSettings.h"
#include "OwnedSocket.h"
#include "ServerRow.h"

enum : long {
    QUERY_CREATED = 3000,
    QUERY_UNRESOLVED = 110,
    QUERY_NO_SOCKET = 115,
    QUERY_BIND_FAILED = 125,
    QUERY_CONNECT_FAILED = 100,
};

const int kReplyBufferSize = 16384;

class ServerQuery {
public:
    ServerQuery(const char* address, int port);
    ~ServerQuery();
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    // Zeroes the reply and resolves the address; false when it cannot be.
    bool resolve();
    // Sends "prq" status requests, one socket each, and sets ping and loss.
    void exchange(const ScanSettings& settings);
    QueryOutcome outcome() const;

private:
    bool requestOnce(int replySeconds);
    bool openSocket();
    void closeSocket();

    long status_ = QUERY_CREATED;
    char reply_[kReplyBufferSize];
    int received_ = 0;
    char address_[100];
    int port_;
    OwnedSocket socket_;
    DWORD sentTick_ = 0;
    unsigned long ping_ = kNoAnswerPing;
    int lost_ = 0;
    unsigned long ipAddress_ = 0;
    sockaddr_in socketAddress_ = {};
};
