// Ping datagrams (format in ping_datagram.h): DS_Ping sends one, the ping
// server on the window thread answers requests meant for us and reports
// announcements and answers to roster's DU_Info.
//
// DS_Ping runs on roster's ping thread, so the server's socket is shared
// under a lock: while the server runs, pings leave from its port 2655 and
// answers come back to it (answers go to the request's source address and
// port); otherwise a short-lived socket sends the datagram.
#include "conduit.h"

#include <memory>

#include "CriticalSection.h"
#include "MainWindowMessages.h"
#include "hidden_window.h"
#include "nuv_export.h"
#include "paused_notices.h"
#include "peer_port.h"
#include "ping_datagram.h"
#include "roster_hooks.h"
#include "OwnedSocket.h"

namespace {

const UINT MSG_DATAGRAM = WM_APP + 1;
const int DATAGRAMS_PER_NOTICE = 32;

// Answers must echo it: a stray or forged answer does not count as one.
uint32_t OwnToken()
{
    static const uint32_t token = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ 0x9E3779B9u;
    return token;
}

bool SendDatagram(SOCKET s, const PingDatagram& ping, const sockaddr_in& to)
{
    char wire[PING_DATAGRAM_SIZE];
    EncodePing(ping, wire);
    return sendto(s, wire, sizeof wire, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == PING_DATAGRAM_SIZE;
}

void Report(unsigned long number, in_addr address, uint16_t status, bool answered)
{
    if (const auto info = RosterHooks().info)
        info(number, address, status, answered);
}

class PingServer final : private HiddenWindowOwner {
public:
    explicit PingServer(HWND mainWindow) : mainWindow_(mainWindow), window_(this) {}

    bool Start()
    {
        socket_.reset(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        return window_.Handle() && socket_.valid() && BindToPeerPort(socket_.get()) &&
               WSAAsyncSelect(socket_.get(), window_.Handle(), MSG_DATAGRAM, FD_READ) == 0;
    }

    SOCKET Socket() const { return socket_.get(); }

private:
    LRESULT OnMessage(UINT message, WPARAM, LPARAM) override
    {
        if (message == MSG_DATAGRAM)
            OnReadable();
        return 0;
    }

    // A bounded number per notification: under a flood, reading until the
    // socket is empty would never give the window thread back to its other
    // windows. One notification follows while datagrams wait.
    void OnReadable()
    {
        const PausedNotices paused(socket_.get(), window_.Handle(), MSG_DATAGRAM, FD_READ);
        for (int handled = 0; handled < DATAGRAMS_PER_NOTICE; ++handled) {
            char wire[PING_DATAGRAM_SIZE + 1];
            sockaddr_in from = {};
            int fromLength = sizeof from;
            const int got =
                recvfrom(socket_.get(), wire, sizeof wire, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            // A reset (an earlier datagram found no listener) or an oversize
            // datagram concerns only that datagram; anything else ends the read.
            if (got == SOCKET_ERROR && WSAGetLastError() != WSAECONNRESET && WSAGetLastError() != WSAEMSGSIZE)
                return;
            PingDatagram ping;
            if (got > 0 && DecodePing(wire, got, &ping))
                OnPing(ping, from);
        }
    }

    void OnPing(const PingDatagram& ping, const sockaddr_in& from)
    {
        const auto own = static_cast<uint32_t>(SendMessageA(mainWindow_, WM_NUV_GET_OWN_NUMBER, 0, 0));
        if (own == 0 || ping.target != own)
            return;
        switch (ping.code) {
        case PING_REQUEST:
            Answer(ping, own, from);
            break;
        case PING_ONLINE:
            Report(ping.sender, from.sin_addr, ping.status >= STATUS_ONLINE ? ping.status : STATUS_ONLINE, false);
            break;
        case PING_OFFLINE:
            Report(ping.sender, from.sin_addr, STATUS_OFFLINE, false);
            break;
        case PING_ANSWER:
            if (ping.token == OwnToken())
                Report(ping.sender, from.sin_addr, ping.status, true);
            break;
        }
    }

    // A request tells nothing about the sender's state unless it carries a
    // status; pings sent without one (status 0) are only answered.
    void Answer(const PingDatagram& request, uint32_t own, const sockaddr_in& from)
    {
        PingDatagram answer = {};
        answer.code = PING_ANSWER;
        answer.status = static_cast<uint16_t>(SendMessageA(mainWindow_, WM_NUV_GET_STATUS, 0, 0));
        answer.sender = own;
        answer.target = request.sender;
        answer.token = request.token;
        SendDatagram(socket_.get(), answer, from);
        if (request.status != 0)
            Report(request.sender, from.sin_addr, request.status, false);
    }

    HWND mainWindow_;
    HiddenWindow window_;
    OwnedSocket socket_;
};

CriticalSection g_pingLock;
std::unique_ptr<PingServer> g_pingServer;

}  // namespace

NUV_EXPORT bool DS_Ping(in_addr address, unsigned long ownNumber, unsigned short code, unsigned short status,
                        unsigned long targetNumber)
{
    PingDatagram ping = {};
    ping.code = code;
    ping.status = status;
    ping.sender = ownNumber;
    ping.target = targetNumber;
    ping.token = OwnToken();
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(PORT_PEER);
    to.sin_addr = address;

    CriticalSectionGuard lock(g_pingLock);
    if (g_pingServer)
        return SendDatagram(g_pingServer->Socket(), ping, to);
    OwnedSocket once(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    return once.valid() && SendDatagram(once.get(), ping, to);
}

NUV_EXPORT int DS_StartPingServer(HWND window)
{
    CriticalSectionGuard lock(g_pingLock);
    if (g_pingServer)
        return 1;
    std::unique_ptr<PingServer> server(new PingServer(window));
    if (!server->Start())
        return 0;
    g_pingServer = std::move(server);
    return 1;
}

NUV_EXPORT void DS_StopPingServer(void)
{
    std::unique_ptr<PingServer> stopped;
    {
        CriticalSectionGuard lock(g_pingLock);
        stopped = std::move(g_pingServer);
    }
}
