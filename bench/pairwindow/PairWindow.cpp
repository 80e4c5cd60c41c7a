#include "PairWindow.h"

#include <string>

namespace pair_window {

HWND OpenWindow(const char* className, const char* title, WNDPROC procedure, bool left)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA(className, title, WS_OVERLAPPEDWINDOW, left ? 60 : 560, 600, 400, 150, nullptr, nullptr,
                                instance, nullptr);
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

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

OwnedSocket Accept(SOCKET listener)
{
    return OwnedSocket(accept(listener, nullptr, nullptr));
}

OwnedSocket Connect(const char* address, unsigned short port)
{
    OwnedSocket connection(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = inet_addr(address);
    if (connection && connect(connection.get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
        connection.reset();
    return connection;
}

void Established(HWND window, SOCKET connection, long events)
{
    const BOOL on = TRUE;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    WSAAsyncSelect(connection, window, WM_SOCKET, events);
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    SetWindowTextA(window, (std::string(title) + " connected").c_str());
}

int RunMessageLoop(void (*before)(const MSG&))
{
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (before)
            before(message);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace pair_window
