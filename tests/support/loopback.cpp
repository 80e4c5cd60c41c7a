#include "loopback.h"

#include <algorithm>

void StartWinsock()
{
    // A function-local static runs WSAStartup once however many tests call this; a failure is not
    // retried.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

sockaddr_in LoopbackAddress(u_short port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Readable(SOCKET socket, long ms)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Splits milliseconds into seconds and microseconds: 2500 ms gives {2, 500000}.
    timeval timeout = {ms / 1000, (ms % 1000) * 1000};
    // Winsock ignores select's first argument; a timeout (0) and SOCKET_ERROR both count as not
    // readable.
    return select(0, &readable, nullptr, nullptr, &timeout) > 0;
}

void SetReceiveTimeout(SOCKET socket, DWORD ms)
{
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

bool ListenOn(OwnedSocket& listener, u_short port)
{
    listener.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = LoopbackAddress(port);
    return listener.valid() && bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           listen(listener.get(), SOMAXCONN) == 0;
}

void Listen(OwnedSocket& listener, u_short* port)
{
    // Port 0 lets the system pick a free port, which getsockname reports; if listening failed,
    // address stays zeroed and *port becomes 0.
    ListenOn(listener, 0);
    sockaddr_in address = {};
    int length = sizeof address;
    getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
}

void ConnectTo(OwnedSocket& s, u_short port)
{
    s.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = LoopbackAddress(port);
    if (connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        s.reset();
    else
        SetReceiveTimeout(s.get());
}

void AcceptOne(OwnedSocket& listener, OwnedSocket& accepted)
{
    // Cleared first so a timeout leaves accepted invalid rather than holding an earlier socket.
    accepted.reset();
    if (Readable(listener.get(), LOOPBACK_WAIT_MS))
        accepted.reset(accept(listener.get(), nullptr, nullptr));
    if (accepted.valid())
        SetReceiveTimeout(accepted.get());
}

bool ConnectedPair(OwnedSocket& ours, OwnedSocket& theirs)
{
    OwnedSocket listener;
    u_short port = 0;
    Listen(listener, &port);
    ConnectTo(ours, port);
    AcceptOne(listener, theirs);
    return ours.valid() && theirs.valid();
}

std::string ReceiveExactly(SOCKET socket, size_t size)
{
    std::string data;
    char buffer[4096];
    while (data.size() < size) {
        // Each recv asks only for what is still missing, so bytes past size stay queued: size 5000
        // reads 4096, then 904.
        const int want = static_cast<int>(std::min(sizeof buffer, size - data.size()));
        const int got = recv(socket, buffer, want, 0);
        // 0 means the peer closed and SOCKET_ERROR includes the receive timeout; a short result is
        // the caller's only sign of either.
        if (got <= 0)
            break;
        data.append(buffer, got);
    }
    return data;
}

bool PeerGone(SOCKET socket)
{
    if (!Readable(socket, 0))
        return false;
    char byte;
    // Peeking leaves any waiting byte queued; readable with 0 from recv is an orderly close, and
    // an error a reset.
    return recv(socket, &byte, 1, MSG_PEEK) <= 0;
}

void BindUdp(OwnedSocket& s, u_short port)
{
    s.reset(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    sockaddr_in address = LoopbackAddress(port);
    if (bind(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        s.reset();
}

bool SendUdp(SOCKET socket, const std::string& datagram, u_short port)
{
    sockaddr_in to = LoopbackAddress(port);
    return sendto(socket, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<sockaddr*>(&to),
                  sizeof to) == static_cast<int>(datagram.size());
}

std::string ReceiveUdp(SOCKET socket)
{
    if (!Readable(socket, LOOPBACK_WAIT_MS))
        return {};
    // A datagram over 512 bytes makes recv fail with WSAEMSGSIZE, which comes back as empty.
    char buffer[512];
    const int got = recv(socket, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, got) : std::string();
}

bool PumpUntil(const std::function<bool()>& done, DWORD boundMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > boundMs)
            return false;
        // Wakes on any new message or after 10 ms, so done() is checked again at least that often.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    return true;
}
