// The file transfer benchmark's stop-and-wait baseline: the least a Win32
// program can do to move a file in the exchange of NUV's transfer window.
// One window, one TCP connection selected with WSAAsyncSelect, the plain
// message loop. The sender announces the file, the receiver creates it and
// says it is ready; then the sender reads 2040 bytes, frames them as a block
// (the last one, shorter or empty, as the file's last) and waits for the
// receiver, which writes the block to its file before it answers with an
// empty message of the same type. One recv per read notice: Winsock posts
// another while bytes remain.
//
// This is the ceiling for NUV's stop-and-wait transfer: the same messages,
// file reads and writes and socket notices under the same Wine, with
// nothing else. NUV does all of it too, plus what a real client must (its
// checks on what the peer sends, its window and display).
//
// Usage: blockpair.exe receive PORT FILE | blockpair.exe send ADDRESS PORT FILE
// The window is titled "blockpair" and becomes "blockpair connected"; the
// sender starts on WM_START_SENDING, and the receiver's title becomes
// "blockpair done" when the sender, told that the last block is written and
// the file closed, says that all is sent.
#include <cstdlib>
#include <cstring>

#include "PairWindow.h"
#include "codes.h"
#include "frame.h"

namespace {

const UINT WM_START_SENDING = WM_APP + 2;
const DWORD BLOCK = 2040;

OwnedFile g_file;
const char* g_path = nullptr;
bool g_sending = false;
// Bytes received and not yet handled; room for many messages.
char g_inbox[64 * 1024];
size_t g_held = 0;

void Send(uint16_t type, const char* data, int length)
{
    char wire[FRAME_AREA_SIZE];
    const size_t size = EncodeFrame(type, data, length, wire);
    send(pair_window::Peer(), wire, static_cast<int>(size), 0);
}

bool OpenFile(DWORD access, DWORD disposition)
{
    g_file.reset(CreateFileA(g_path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return g_file.valid();
}

void SendBlock()
{
    char block[BLOCK];
    DWORD got = 0;
    if (!ReadFile(g_file.get(), block, BLOCK, &got, nullptr))
        got = 0;
    Send(got == BLOCK ? PEER_FILE_BLOCK : PEER_FILE_LAST, block, static_cast<int>(got));
}

void Sender(HWND, uint16_t type, const char*, uint16_t)
{
    switch (type) {
    case PEER_FILE_HEADER:  // the receiver is ready
        if (OpenFile(GENERIC_READ, OPEN_EXISTING))
            SendBlock();
        break;
    case PEER_FILE_BLOCK:
        SendBlock();
        break;
    case PEER_FILE_LAST:
        g_file.reset();
        Send(PEER_ALL_SENT, nullptr, 0);
        break;
    default:
        break;
    }
}

void Receiver(HWND window, uint16_t type, const char* data, uint16_t length)
{
    switch (type) {
    case PEER_FILE_INFO:
        if (OpenFile(GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS))
            Send(PEER_FILE_HEADER, nullptr, 0);
        break;
    case PEER_FILE_BLOCK:
    case PEER_FILE_LAST: {
        DWORD written = 0;
        if (!WriteFile(g_file.get(), data, length, &written, nullptr) || written != length)
            break;
        if (type == PEER_FILE_LAST)
            g_file.reset();
        Send(type, nullptr, 0);
        break;
    }
    case PEER_ALL_SENT:
        SetWindowTextA(window, "blockpair done");
        break;
    default:
        break;
    }
}

void OnRead(HWND window, SOCKET s)
{
    const int got = recv(s, g_inbox + g_held, static_cast<int>(sizeof g_inbox - g_held), 0);
    if (got <= 0)
        return;
    g_held += static_cast<size_t>(got);
    size_t start = 0;
    uint16_t type = 0;
    uint16_t length = 0;
    while (ScanFrame(g_inbox + start, g_held - start, &type, &length) == FrameScan::Whole) {
        (g_sending ? Sender : Receiver)(window, type, g_inbox + start + FRAME_HEADER_SIZE, length);
        start += FRAME_HEADER_SIZE + length;
    }
    g_held -= start;
    std::memmove(g_inbox, g_inbox + start, g_held);
}

bool StartSending(HWND, UINT message, WPARAM, LPARAM)
{
    if (message != WM_START_SENDING)
        return false;
    if (g_sending && pair_window::Peer() != INVALID_SOCKET)
        Send(PEER_FILE_INFO, nullptr, 0);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool receiving = argc == 4 && std::strcmp(argv[1], "receive") == 0;
    g_sending = argc == 5 && std::strcmp(argv[1], "send") == 0;
    if (!receiving && !g_sending)
        return 2;
    g_path = argv[argc - 1];
    const pair_window::Program blocks = {"NUVBlockPair", "blockpair", nullptr, OnRead, StartSending, nullptr};
    const unsigned short port = static_cast<unsigned short>(std::atoi(argv[argc - 2]));
    const int exitCode = pair_window::Run(blocks, receiving ? nullptr : argv[2], port);
    g_file.reset();
    return exitCode;
}
