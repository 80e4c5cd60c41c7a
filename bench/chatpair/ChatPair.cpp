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

#include "PairWindow.h"

namespace {

const int EDIT_ID = 1;

HWND g_edit = nullptr;

void Append(const char* text)
{
    const int end = GetWindowTextLengthA(g_edit);
    SendMessageA(g_edit, EM_SETSEL, end, end);
    SendMessageA(g_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

void CreateEdit(HWND window)
{
    g_edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 400, 150, window,
                           reinterpret_cast<HMENU>(EDIT_ID), GetModuleHandleA(nullptr), nullptr);
    SetFocus(g_edit);
}

void AppendReceived(HWND, SOCKET connection)
{
    char bytes[512];
    const int got = recv(connection, bytes, sizeof bytes - 1, 0);
    if (got > 0) {
        bytes[got] = '\0';
        Append(bytes);
    }
}

bool FitEdit(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_SIZE)
        return false;
    MoveWindow(g_edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return true;
}

// A key-down for the edit sends the character it makes before the edit
// shows it, as a chat program that sends every key does.
void SendKey(const MSG& message)
{
    const SOCKET peer = pair_window::Peer();
    if (message.hwnd != g_edit || message.message != WM_KEYDOWN || peer == INVALID_SOCKET)
        return;
    BYTE state[256];
    GetKeyboardState(state);
    WORD translated = 0;
    if (ToAscii(static_cast<UINT>(message.wParam), (message.lParam >> 16) & 0xFF, state, &translated, 0) == 1) {
        const char character = static_cast<char>(translated & 0xFF);
        send(peer, &character, 1, 0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool listening = argc == 3 && std::strcmp(argv[1], "listen") == 0;
    const bool connecting = argc == 4 && std::strcmp(argv[1], "connect") == 0;
    if (!listening && !connecting)
        return 2;
    const pair_window::Program chat = {"NUVChatPair", "chatpair", CreateEdit, AppendReceived, FitEdit, SendKey};
    const unsigned short port = static_cast<unsigned short>(std::atoi(argv[listening ? 2 : 3]));
    return pair_window::Run(chat, listening ? nullptr : argv[2], port);
}
