// The event listener: accepts peer connections on TCP 2655, reads each one's
// first message (the event block) without ever blocking the window thread,
// and hands block and socket to roster's DU_NewEvent on that thread.
//
// Limits against slow or hostile peers: a connection that has not delivered
// its whole block within READ_TIMEOUT_MS is dropped, as is one announcing a
// payload over EVENT_MAX_PAYLOAD or closing early; at most MAX_HALF_READ
// connections are read at once, a newer one pushing out the oldest.
#include "conduit.h"

#include <deque>
#include <memory>

#include "codes.h"
#include "frame.h"
#include "hidden_window.h"
#include "nuv_export.h"
#include "paused_notices.h"
#include "peer_port.h"
#include "roster_hooks.h"
#include "OwnedSocket.h"

namespace {

const size_t MAX_HALF_READ = 64;
const size_t ACCEPTS_PER_NOTICE = 16;
const DWORD READ_TIMEOUT_MS = 10000;
const UINT SWEEP_INTERVAL_MS = 1000;
const UINT_PTR SWEEP_TIMER = 1;
const UINT MSG_ACCEPT = WM_APP + 1;
const UINT MSG_PEER = WM_APP + 2;

struct HalfReadConnection {
    HalfReadConnection(SOCKET s, in_addr from) : socket(s), sender(from), acceptedAt(GetTickCount()) {}

    OwnedSocket socket;
    in_addr sender;
    DWORD acceptedAt;
    EventBlockReader reader;
};

using Connection = std::unique_ptr<HalfReadConnection>;

class EventServer final : private HiddenWindowOwner {
public:
    EventServer() : window_(this) {}
    ~EventServer()
    {
        if (window_.Handle())
            KillTimer(window_.Handle(), SWEEP_TIMER);
    }

    bool Start()
    {
        listener_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        return window_.Handle() && listener_.valid() && BindToPeerPort(listener_.get()) &&
               listen(listener_.get(), SOMAXCONN) == 0 &&
               WSAAsyncSelect(listener_.get(), window_.Handle(), MSG_ACCEPT, FD_ACCEPT) == 0 &&
               SetTimer(window_.Handle(), SWEEP_TIMER, SWEEP_INTERVAL_MS, nullptr);
    }

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == MSG_ACCEPT)
            OnAccept();
        else if (message == MSG_PEER)
            OnPeer(static_cast<SOCKET>(wParam), WSAGETSELECTERROR(lParam));
        else if (message == WM_TIMER && wParam == SWEEP_TIMER)
            OnSweep();
        return 0;
    }

    // A bounded number per notification, so that a flood of connections
    // cannot hold the window thread; one notification follows while more wait.
    void OnAccept()
    {
        const PausedNotices paused(listener_.get(), window_.Handle(), MSG_ACCEPT, FD_ACCEPT);
        for (size_t accepted = 0; accepted < ACCEPTS_PER_NOTICE; ++accepted) {
            sockaddr_in from = {};
            int fromLength = sizeof from;
            const SOCKET s = accept(listener_.get(), reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (s == INVALID_SOCKET)
                return;
            if (pending_.size() >= MAX_HALF_READ)
                pending_.pop_front();
            Connection connection(new HalfReadConnection(s, from.sin_addr));
            if (WSAAsyncSelect(s, window_.Handle(), MSG_PEER, FD_READ | FD_CLOSE) == 0)
                pending_.push_back(std::move(connection));
        }
    }

    void OnPeer(SOCKET s, int error)
    {
        auto found = Find(s);
        if (found == pending_.end())
            return;
        const EventBlockReader::State state = error ? EventBlockReader::State::Corrupt : ReadAvailable(**found);
        if (state == EventBlockReader::State::Reading)
            return;
        Connection connection = std::move(*found);
        pending_.erase(found);
        if (state == EventBlockReader::State::Complete)
            HandOver(window_.Handle(), std::move(connection));
    }

    // Reads what has arrived, never more than the block; a closed or failed
    // connection counts as corrupt.
    static EventBlockReader::State ReadAvailable(HalfReadConnection& connection)
    {
        EventBlockReader& reader = connection.reader;
        for (;;) {
            const int got = recv(connection.socket.get(), reader.Tail(), reader.Wanted(), 0);
            if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
                return EventBlockReader::State::Reading;
            if (got <= 0)
                return EventBlockReader::State::Corrupt;
            const EventBlockReader::State state = reader.Add(got);
            if (state != EventBlockReader::State::Reading)
                return state;
        }
    }

    // The receiver selects the socket for itself later; until then it is a
    // plain blocking socket. Nothing of `this` is touched after the call:
    // DU_NewEvent may run a message loop that stops the listener.
    static void HandOver(HWND window, Connection connection)
    {
        const SOCKET s = connection->socket.get();
        u_long nonBlocking = 0;
        const auto newEvent = RosterHooks().newEvent;
        if (!newEvent || WSAAsyncSelect(s, window, 0, 0) != 0 || ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
            return;
        connection->socket.release();
        newEvent(const_cast<char*>(connection->reader.Block()), connection->reader.BlockLength(), s, connection->sender,
                 false);
    }

    void OnSweep()
    {
        const DWORD now = GetTickCount();
        for (auto it = pending_.begin(); it != pending_.end();)
            it = now - (*it)->acceptedAt >= READ_TIMEOUT_MS ? pending_.erase(it) : it + 1;
    }

    std::deque<Connection>::iterator Find(SOCKET s)
    {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if ((*it)->socket.get() == s)
                return it;
        return pending_.end();
    }

    HiddenWindow window_;
    OwnedSocket listener_;
    std::deque<Connection> pending_;  // oldest first
};

std::unique_ptr<EventServer> g_eventServer;

}  // namespace

NUV_EXPORT int DS_StartEventServer(HWND)
{
    if (g_eventServer)
        return 1;
    std::unique_ptr<EventServer> server(new EventServer);
    if (!server->Start())
        return 0;
    g_eventServer = std::move(server);
    return 1;
}

NUV_EXPORT void DS_StopEventServer(void)
{
    g_eventServer.reset();
}
