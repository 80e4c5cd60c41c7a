// The chat latency benchmark's baseline: the least a Win32 chat can do. One
// window with one edit control and one TCP connection selected with
// WSAAsyncSelect; a key-down in the edit sends its character, received
// bytes are appended to the edit. Two of these run under the same Wine and
// in the same network namespaces as the two NUV.EXE, and the benchmark
// drives and reads them exactly as it drives and reads NUV's chat windows.
// Usage: chatpair.exe listen PORT | chatpair.exe connect ADDRESS PORT
// The window is titled "chatpair" and becomes "chatpair connected".
#include <cstdlib>
#include <cstring>
#include <utility>

#include "PairWindow.h"

namespace {

using pair_window::WM_SOCKET;

const char CLASS_NAME[] = "NUVChatPair";
const int EDIT_ID = 1;

// The program's one listener and one connection.
OwnedSocket g_listener;
OwnedSocket g_peer;
HWND g_edit = nullptr;

void Established(HWND window, OwnedSocket connection)
{
    g_peer = std::move(connection);
    pair_window::Established(window, g_peer.get(), FD_READ | FD_CLOSE);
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
            OwnedSocket accepted = pair_window::Accept(s);
            if (accepted)
                Established(window, std::move(accepted));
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

}  // namespace

int main(int argc, char** argv)
{
    const bool listening = argc == 3 && std::strcmp(argv[1], "listen") == 0;
    const bool connecting = argc == 4 && std::strcmp(argv[1], "connect") == 0;
    if (!listening && !connecting)
        return 2;
    pair_window::Winsock winsock;
    if (!winsock.started())
        return 1;
    HWND window = pair_window::OpenWindow(CLASS_NAME, "chatpair", WindowProc, listening);
    g_edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 400, 150, window,
                           reinterpret_cast<HMENU>(EDIT_ID), GetModuleHandleA(nullptr), nullptr);
    SetFocus(g_edit);
    const unsigned short port = static_cast<unsigned short>(std::atoi(argv[listening ? 2 : 3]));
    if (listening) {
        g_listener = pair_window::Listen(window, port);
        if (!g_listener)
            return 1;
    } else {
        OwnedSocket connection = pair_window::Connect(argv[2], port);
        if (!connection)
            return 1;
        Established(window, std::move(connection));
    }
    pair_window::RunMessageLoop(SendKey);
    g_peer.reset();
    g_listener.reset();
    return 0;
}
