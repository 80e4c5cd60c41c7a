/*
 * Runs one window and one TCP connection for the program described by a Program record. Run starts
 * Winsock, opens the window, calls the program's opened hook, then either listens for a single
 * peer or connects to one, blocking, and runs the message loop until a quit. Socket notices come
 * to Procedure as WM_SOCKET and go on to OnSocket, which accepts the first caller, passes each
 * read notice to the program's readable hook and quits on close. Other messages go to the
 * program's handled hook before DefWindowProcA. g_program, g_listener and g_peer are shared by
 * these functions, and Peer gives the programs the connection's handle.
 */
#include "PairWindow.h"

#include <string>
#include <utility>

namespace pair_window {

namespace {

// Winsock for the life of the program.
class Winsock {
public:
    // WSACleanup in the destructor runs only after a successful WSAStartup, so Run's early return
    // on failure cleans up nothing.
    Winsock() { started_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~Winsock()
    {
        if (started_)
            WSACleanup();
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    bool started() const { return started_; }

private:
    WSADATA data_ = {};
    bool started_ = false;
};

// The program's one listener and one connection.
OwnedSocket g_listener;
OwnedSocket g_peer;
const Program* g_program = nullptr;

// Turns Nagle off (both pairs exchange small messages that must not wait),
// selects the connection's reads and close to the window and adds
// " connected" to its title.
void Established(HWND window, OwnedSocket connection)
{
    g_peer = std::move(connection);
    const BOOL on = TRUE;
    setsockopt(g_peer.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    WSAAsyncSelect(g_peer.get(), window, WM_SOCKET, FD_READ | FD_CLOSE);
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    SetWindowTextA(window, (std::string(title) + " connected").c_str());
}

void OnSocket(HWND window, WPARAM socket, LPARAM event)
{
    const SOCKET s = static_cast<SOCKET>(socket);
    switch (WSAGETSELECTEVENT(event)) {
    case FD_ACCEPT:
        // Only the first caller is accepted; an FD_ACCEPT that comes while a peer is held is
        // ignored.
        if (s == g_listener.get() && !g_peer) {
            OwnedSocket accepted(accept(s, nullptr, nullptr));
            if (accepted)
                Established(window, std::move(accepted));
        }
        break;
    case FD_READ:
        g_program->readable(window, s);
        break;
    case FD_CLOSE:
        // The peer's close ends the loop just as closing the window does; Run then releases both
        // sockets.
        PostQuitMessage(0);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SOCKET:
        OnSocket(window, wParam, lParam);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        // handled may be null; when it returns true the message is treated as done, as ChatPair's
        // FitEdit does for WM_SIZE.
        if (g_program && g_program->handled && g_program->handled(window, message, wParam, lParam))
            return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND OpenWindow(const Program& program, bool left)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = program.className;
    RegisterClassA(&windowClass);
    // The listening side opens at x 60 and the connecting side at x 560, so the two windows of a
    // pair sit side by side.
    HWND window = CreateWindowA(program.className, program.title, WS_OVERLAPPEDWINDOW, left ? 60 : 560, 600, 400, 150,
                                nullptr, nullptr, instance, nullptr);
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

// A listener on `port` of every address whose connection requests come to
// `window` as WM_SOCKET (FD_ACCEPT); an empty owner on failure.
OwnedSocket Listen(HWND window, unsigned short port)
{
    OwnedSocket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!listener || bind(listener.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        listen(listener.get(), 1) != 0 || WSAAsyncSelect(listener.get(), window, WM_SOCKET, FD_ACCEPT) != 0)
        listener.reset();
    return listener;
}

// Blocking: the benchmark starts the listener first and waits for its window.
OwnedSocket Connect(const char* address, unsigned short port)
{
    OwnedSocket connection(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // inet_addr takes only a dotted IPv4 address here, not a host name.
    peer.sin_addr.s_addr = inet_addr(address);
    if (connection && connect(connection.get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
        connection.reset();
    return connection;
}

void RunMessageLoop(void (*before)(const MSG&))
{
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // before sees the raw message ahead of TranslateMessage, so a key-down can be sent before
        // its WM_CHAR reaches the edit.
        if (before)
            before(message);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

int Run(const Program& program, const char* address, unsigned short port)
{
    Winsock winsock;
    if (!winsock.started())
        return 1;
    g_program = &program;
    const bool listening = address == nullptr;
    HWND window = OpenWindow(program, listening);
    // opened runs before listening or connecting, so the program's controls exist before any
    // socket notice is dispatched.
    if (program.opened)
        program.opened(window);
    if (listening) {
        g_listener = Listen(window, port);
        if (!g_listener)
            return 1;
    } else {
        OwnedSocket connection = Connect(address, port);
        if (!connection)
            return 1;
        Established(window, std::move(connection));
    }
    RunMessageLoop(program.before);
    // The sockets are closed here, before the Winsock destructor calls WSACleanup on return.
    g_peer.reset();
    g_listener.reset();
    return 0;
}

SOCKET Peer()
{
    return g_peer.get();
}

}  // namespace pair_window
