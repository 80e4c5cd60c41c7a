// A Quake II status responder on a loopback port, for the scanner's tests.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "TestThread.h"

// Answers status requests with one reply, leaving out the requests whose
// numbers (from 0) are listed.
class StatusResponder {
public:
    // Binds a UDP socket to a loopback port the system picks, reads that port back for the tests'
    // list entries, then runs serve on its own thread.
    StatusResponder(std::string reply, std::vector<int> dropped = {})
        : reply_(std::move(reply)), dropped_(std::move(dropped))
    {
        socket_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        int size = sizeof local;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
        thread_ = TestThread([this] { serve(); });
    }
    // Closing the socket makes the blocked recvfrom fail, which ends serve so that join can
    // return.
    ~StatusResponder()
    {
        closesocket(socket_);
        thread_.join();
    }
    StatusResponder(const StatusResponder&) = delete;
    StatusResponder& operator=(const StatusResponder&) = delete;

    int port() const { return port_; }
    int requests() const { return requests_; }

private:
    void serve()
    {
        char request[64];
        sockaddr_in from;
        for (;;) {
            int size = sizeof from;
            int got = recvfrom(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &size);
            // On a UDP socket, WSAECONNRESET follows an earlier send to a closed port and is
            // passed over; any other error, such as the socket closed by the destructor, ends the
            // loop.
            if (got == SOCKET_ERROR && WSAGetLastError() != WSAECONNRESET)
                return;
            // Only 20-byte datagrams that start with the status request prefix are counted as
            // requests.
            if (got != 20 || memcmp(request, "\xff\xff\xff\xffstatus\n", 11) != 0)
                continue;
            // Requests are numbered from 0 in arrival order, so dropped {0, 1} leaves the first
            // two unanswered and answers the third.
            int number = requests_++;
            bool drop = false;
            for (int d : dropped_)
                drop = drop || d == number;
            if (!drop)
                sendto(socket_, reply_.data(), static_cast<int>(reply_.size()), 0, reinterpret_cast<sockaddr*>(&from),
                       size);
        }
    }

    std::string reply_;
    std::vector<int> dropped_;
    SOCKET socket_;
    int port_ = 0;
    // Atomic because the serving thread counts while the test thread reads requests().
    std::atomic<int> requests_{0};
    TestThread thread_;
};
