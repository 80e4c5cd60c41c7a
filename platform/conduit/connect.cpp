// DS_Connect: name resolution and connect without blocking the caller's
// thread. Each attempt owns a hidden window for Winsock's notices and ends by
// posting the result message to the caller's window; on success the socket
// is then selected for the caller's event message.
#include "conduit.h"

#include "hidden_window.h"
#include "nuv_export.h"
#include "OwnedSocket.h"

namespace {

const UINT MSG_RESOLVED = WM_APP + 1;
const UINT MSG_CONNECTED = WM_APP + 2;
const long CALLER_EVENTS = FD_READ | FD_WRITE | FD_CLOSE;

// Lives from DS_Connect until its result is posted; deletes itself then.
class ConnectAttempt final : private HiddenWindowOwner {
public:
    ConnectAttempt(HWND caller, unsigned resultMessage, unsigned eventMessage, int port)
        : caller_(caller), resultMessage_(resultMessage), eventMessage_(eventMessage), port_(port), window_(this)
    {
    }

    void Start(const char* host)
    {
        if (!host || !*host) {
            Finish(DS_RESOLVE_FAILED, WSAHOST_NOT_FOUND);
            return;
        }
        in_addr address;
        address.s_addr = inet_addr(host);
        if (address.s_addr != INADDR_NONE) {
            Connect(address);
            return;
        }
        if (!window_.Handle() ||
            !WSAAsyncGetHostByName(window_.Handle(), MSG_RESOLVED, host, hostent_, sizeof hostent_))
            Finish(DS_RESOLVE_FAILED, WSAGetLastError());
    }

private:
    LRESULT OnMessage(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == MSG_RESOLVED)
            OnResolved(WSAGETASYNCERROR(lParam));
        else if (message == MSG_CONNECTED)
            OnConnected(WSAGETSELECTERROR(lParam));
        return 0;
    }

    void OnResolved(int error)
    {
        const auto* entry = reinterpret_cast<const hostent*>(hostent_);
        if (!error && (entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0]))
            error = WSANO_DATA;
        if (error)
            Finish(DS_RESOLVE_FAILED, error);
        else
            Connect(*reinterpret_cast<const in_addr*>(entry->h_addr_list[0]));
    }

    void Connect(in_addr address)
    {
        // The unspecified address names no peer. Windows refuses it; Wine
        // would reach this machine's own listeners (a contact who is offline
        // has address 0, and the invitation would come back to ourselves).
        if (address.s_addr == INADDR_ANY) {
            Finish(DS_CONNECT_FAILED, WSAEADDRNOTAVAIL);
            return;
        }
        socket_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        if (!socket_.valid()) {
            Finish(DS_NO_SOCKET, WSAGetLastError());
            return;
        }
        if (!window_.Handle() ||
            WSAAsyncSelect(socket_.get(), window_.Handle(), MSG_CONNECTED, FD_CONNECT) == SOCKET_ERROR) {
            Finish(DS_NO_ASYNC, WSAGetLastError());
            return;
        }
        sockaddr_in peer = {};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<u_short>(port_));
        peer.sin_addr = address;
        if (connect(socket_.get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR &&
            WSAGetLastError() != WSAEWOULDBLOCK)
            Finish(DS_CONNECT_FAILED, WSAGetLastError());
    }

    void OnConnected(int error)
    {
        if (error) {
            Finish(DS_CONNECT_FAILED, error);
            return;
        }
        // The result goes first so that the caller knows the socket before
        // any event for it arrives.
        const SOCKET socket = socket_.get();
        if (!PostMessageA(caller_, resultMessage_, DS_CONNECTED, static_cast<LPARAM>(socket))) {
            delete this;
            return;
        }
        socket_.release();
        if (WSAAsyncSelect(socket, caller_, eventMessage_, CALLER_EVENTS) == SOCKET_ERROR)
            PostMessageA(caller_, eventMessage_, socket, WSAMAKESELECTREPLY(FD_CLOSE, WSAGetLastError()));
        delete this;
    }

    void Finish(unsigned code, int error)
    {
        PostMessageA(caller_, resultMessage_, code, error);
        delete this;
    }

    HWND caller_;
    unsigned resultMessage_;
    unsigned eventMessage_;
    int port_;
    HiddenWindow window_;
    OwnedSocket socket_;
    char hostent_[MAXGETHOSTSTRUCT] = {};
};

}  // namespace

NUV_EXPORT void DS_Connect(HWND window, unsigned resultMessage, unsigned eventMessage, const char* host, int port)
{
    (new ConnectAttempt(window, resultMessage, eventMessage, port))->Start(host);
}
