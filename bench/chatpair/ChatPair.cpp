// The chat latency benchmark's baseline: the least a Win32 chat can do. One
// window with one edit control and one TCP connection selected with
// WSAAsyncSelect; a key-down in the edit sends its character, received
// bytes are appended to the edit. Two of these run under the same Wine and
// in the same network namespaces as the two NUV.EXE, and the benchmark
// drives and reads them exactly as it drives and reads NUV's chat windows.
// Usage: chatpair.exe listen PORT | chatpair.exe connect ADDRESS PORT
// The window is titled "chatpair" and becomes "chatpair connected".
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "OwnedSocket.h"

namespace {

const char CLASS_NAME[] = "NUVChatPair";
const UINT WM_SOCKET = WM_APP + 1;
const int EDIT_ID = 1;

// The program's one listener and one connection.
OwnedSocket g_listener;
OwnedSocket g_peer;
HWND g_edit = nullptr;

void Established(HWND window, SOCKET s)
{
    const BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    g_peer.reset(s);
    WSAAsyncSelect(s, window, WM_SOCKET, FD_READ | FD_CLOSE);
    SetWindowTextA(window, "chatpair connected");
}

void Append(const char* text)
{
    const int end = GetWindowTextLengthA(g_edit);
    SendMessageA(g_edit, EM_SETSEL, end, end);
    SendMessageA(g_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

void OnSocket(HWND window, WPARAM socket, LPARAM event)
{
    const SOCKET s = static_cast<SOCKET>(socket);
    switch (WSAGETSELECTEVENT(event)) {
    case FD_ACCEPT:
        if (s == g_listener.get() && !g_peer) {
            const SOCKET accepted = accept(s, nullptr, nullptr);
            if (accepted != INVALID_SOCKET)
                Established(window, accepted);
        }
        break;
    case FD_READ: {
        char bytes[512];
        const int got = recv(s, bytes, sizeof bytes - 1, 0);
        if (got > 0) {
            bytes[got] = '\0';
            Append(bytes);
        }
        break;
    }
    case FD_CLOSE:
        PostQuitMessage(0);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SOCKET:
        OnSocket(window, wParam, lParam);
        return 0;
    case WM_SIZE:
        MoveWindow(g_edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A key-down for the edit sends the character it makes before the edit
// shows it, as a chat program that sends every key does.
void SendKey(const MSG& message)
{
    if (message.hwnd != g_edit || message.message != WM_KEYDOWN || !g_peer)
        return;
    BYTE state[256];
    GetKeyboardState(state);
    WORD translated = 0;
    if (ToAscii(static_cast<UINT>(message.wParam), (message.lParam >> 16) & 0xFF, state, &translated, 0) == 1) {
        const char character = static_cast<char>(translated & 0xFF);
        send(g_peer.get(), &character, 1, 0);
    }
}

bool Listen(HWND window, unsigned short port)
{
    g_listener.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    return g_listener && bind(g_listener.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
           listen(g_listener.get(), 1) == 0 && WSAAsyncSelect(g_listener.get(), window, WM_SOCKET, FD_ACCEPT) == 0;
}

// Blocking: the benchmark starts the listener first and waits for its window.
bool Connect(HWND window, const char* address, unsigned short port)
{
    OwnedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = inet_addr(address);
    if (!s || connect(s.get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
        return false;
    Established(window, s.release());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool listening = argc == 3 && std::strcmp(argv[1], "listen") == 0;
    const bool connecting = argc == 4 && std::strcmp(argv[1], "connect") == 0;
    if (!listening && !connecting)
        return 2;
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 1;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = CLASS_NAME;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA(CLASS_NAME, "chatpair", WS_OVERLAPPEDWINDOW, listening ? 60 : 560, 600, 400, 150,
                                nullptr, nullptr, instance, nullptr);
    g_edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 400, 150, window,
                           reinterpret_cast<HMENU>(EDIT_ID), instance, nullptr);
    ShowWindow(window, SW_SHOW);
    SetFocus(g_edit);
    const unsigned short port = static_cast<unsigned short>(std::atoi(argv[listening ? 2 : 3]));
    if (!(listening ? Listen(window, port) : Connect(window, argv[2], port)))
        return 1;

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        SendKey(message);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    g_peer.reset();
    g_listener.reset();
    WSACleanup();
    return 0;
}
