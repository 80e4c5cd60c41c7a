/*
 * Plays the far client for parley's tests over loopback sockets and drives the library's windows
 * on the test thread. Every socket wait goes through PumpUntil, so this thread's windows keep
 * handling messages while a test blocks. Frames are a four-byte header, type then payload length
 * (each two bytes, low byte first), followed by the payload. Window lookups enumerate only this
 * thread's top-level windows. CountReleases installs a hook table whose release entry tallies
 * events per pointer for ReleaseCount.
 */
#include "ChatRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "codes.h"
#include "facade.h"
#include "parley.h"

namespace {

// Binding is polled every 200 ms and given up after this many milliseconds.
const DWORD BIND_RETRY_MS = 60000;

// What NUV.EXE does at start before any library shows a notice; every test
// program of parley's links this file.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        DW_Init();
        StartWinsock();
    }
};
// Registered during static initialisation, so SetUp runs once before the first test of any program
// linking this file.
const auto* const g_host = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

struct WindowSearch {
    const char* className;
    const char* title;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    char name[64] = {};
    // Class names longer than 63 characters are cut short here and never match.
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, search->className) == 0 && IsWindow(window) &&
        (!search->title || TextOf(window) == search->title))
        search->found.push_back(window);
    // Returning TRUE keeps the enumeration going, so every match is collected in enumeration
    // order.
    return TRUE;
}

std::vector<HWND> OwnWindows(const char* className, const char* title)
{
    WindowSearch search = {className, title, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

bool ListenForPeers(OwnedSocket& listener)
{
    const DWORD start = GetTickCount();
    while (!ListenOn(listener, PORT_PEER)) {
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps.
        if (GetTickCount() - start > BIND_RETRY_MS)
            return false;
        Sleep(200);
    }
    return true;
}

bool AcceptPeer(OwnedSocket& listener, OwnedSocket& accepted)
{
    if (!PumpUntil([&] { return Readable(listener.get(), 0); }, LOOPBACK_WAIT_MS))
        return false;
    // accept runs only once the listener is readable, so it does not block. A failed accept leaves
    // the socket invalid, and valid() then reports false.
    accepted.reset(accept(listener.get(), nullptr, nullptr));
    SetReceiveTimeout(accepted.get());
    return accepted.valid();
}

std::string ReceivePumping(SOCKET socket, size_t size)
{
    std::string data;
    char buffer[4096];
    while (data.size() < size) {
        // The other side may be one of our windows: it needs the messages.
        if (!PumpUntil([&] { return Readable(socket, 0); }, LOOPBACK_WAIT_MS))
            break;
        // Never asks for more than is still owed, so the next frame's bytes stay in the socket.
        // For example, 6000 bytes are taken as 4096 and then 1904.
        const size_t want = size - data.size() < sizeof buffer ? size - data.size() : sizeof buffer;
        const int got = recv(socket, buffer, static_cast<int>(want), 0);
        // On close or error the short result is returned, and callers compare its size.
        if (got <= 0)
            break;
        data.append(buffer, got);
    }
    return data;
}

std::string Frame(uint16_t type, const std::string& payload)
{
    std::string frame(4, '\0');
    // For example, type 1120 (0x0460) is written as the bytes 0x60 then 0x04.
    frame[0] = static_cast<char>(type & 0xFF);
    frame[1] = static_cast<char>(type >> 8);
    frame[2] = static_cast<char>(payload.size() & 0xFF);
    frame[3] = static_cast<char>(payload.size() >> 8);
    return frame + payload;
}

bool SendAll(SOCKET socket, const std::string& bytes)
{
    // A single send call: a partial send counts as failure.
    return send(socket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}

bool ReceiveFrame(SOCKET socket, uint16_t* type, std::string* payload)
{
    const std::string header = ReceivePumping(socket, 4);
    if (header.size() != 4)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.data());
    *type = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    // A zero length reads nothing and still matches, so empty frames succeed.
    const size_t length = bytes[2] | bytes[3] << 8;
    *payload = ReceivePumping(socket, length);
    return payload->size() == length;
}

bool WaitForClose(SOCKET socket)
{
    return PumpUntil([&] { return PeerGone(socket); });
}

void PumpFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    // The outer limit is a second past `ms`, so only the elapsed time ends the wait.
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

HWND FindOwnWindow(const char* className, const char* title)
{
    const std::vector<HWND> found = OwnWindows(className, title);
    return found.empty() ? nullptr : found.front();
}

int CountOwnWindows(const char* className)
{
    return static_cast<int>(OwnWindows(className, nullptr).size());
}

std::string TextOf(HWND window)
{
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string BoxText(HWND box)
{
    // One extra character leaves room for the terminating NUL, and the resize keeps only what was
    // copied.
    std::string text(GetWindowTextLengthA(box) + 1, '\0');
    text.resize(GetWindowTextA(box, &text[0], static_cast<int>(text.size())));
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone "\r" and a "\r\n" pair each become one "\n". For example, "h\r\nx" gives "h\nx".
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

bool TakeNotice(const char* text)
{
    for (HWND notice : OwnWindows("NUVInfo", nullptr)) {
        // Control 100 holds a notice's text. Only the first match is closed.
        if (TextOf(GetDlgItem(notice, 100)) == text) {
            DestroyWindow(notice);
            return true;
        }
    }
    return false;
}

void CloseAllNotices()
{
    for (HWND notice : OwnWindows("NUVInfo", nullptr))
        DestroyWindow(notice);
}

void PressKey(HWND box, UINT virtualKey)
{
    const UINT scan = MapVirtualKeyA(virtualKey, 0);
    // Repeat count 1 goes in the low bits and the scan code from bit 16. Posted, the key is
    // handled only when the test pumps.
    PostMessageA(box, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | scan << 16));
}

void HoldCtrl(bool held)
{
    BYTE state[256] = {};
    if (held)
        state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    // Replaces the thread's whole keyboard state, so every other key reads as released. Bit 0x80
    // marks a key as down.
    SetKeyboardState(state);
}

void PutOnClipboard(const std::string& text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // The NUL is copied too, and the clipboard takes the block once it is set.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

bool TabThenCtrlEnter(HWND dialog, int boxId, int buttonId, const char* text)
{
    HWND box = GetDlgItem(dialog, boxId);
    HWND button = GetDlgItem(dialog, buttonId);
    SetWindowTextA(box, text);
    PressKey(box, VK_TAB);
    if (!PumpUntil([&] { return GetFocus() == button; }, 5000))
        return false;
    HoldCtrl(true);
    PressKey(box, VK_RETURN);
    // The send button turning disabled is the only sign that Ctrl+Enter sent.
    const bool sent = PumpUntil([&] { return !IsWindowEnabled(button); }, 5000);
    HoldCtrl(false);
    return sent;
}

USER_INFO_STRUCT MakeUser(uint32_t number, const char* nick, const char* address)
{
    USER_INFO_STRUCT user = {};
    user.userNumber = number;
    // The record is zeroed and at most size-1 characters are copied, so the nickname stays
    // terminated.
    std::strncpy(user.nickname, nick, sizeof user.nickname - 1);
    user.address = inet_addr(address);
    return user;
}

namespace {
std::map<void*, int> g_releases;

void CountRelease(void* event)
{
    ++g_releases[event];
}
}  // namespace

void CountReleases()
{
    g_releases.clear();
    const DC_HOOKS hooks = {CountRelease};
    DC_SetHooks(&hooks);
}

int ReleaseCount(void* event)
{
    const auto found = g_releases.find(event);
    // find rather than operator[], so asking about an event never released adds no entry and gives
    // 0.
    return found == g_releases.end() ? 0 : found->second;
}
