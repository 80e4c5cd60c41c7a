/*
 * Shared support for courier's tests. The fixture installs a roster sink that appends courier's
 * logged messages and killed events to two static lists. It offers helpers that pump this thread's
 * messages, find its windows by class or title, and read their text. MainWindowDouble answers the
 * server-socket question with a value the test sets. PeerDouble serves one loopback connection on
 * its own thread: it reads one event block, header first and then the payload length the header
 * names, and passes the socket to the test's answer function. SetUpTestSuite runs once; SetUp and
 * TearDown bracket each test, clearing the records and installing, then removing, the sink.
 */
#include "courier_test_support.h"

#include <algorithm>
#include <cstdio>

#include "conduit.h"
#include "facade.h"
#include "MainWindowMessages.h"
#include "roster_double.h"

// Filled by the sink callbacks during a test and cleared in SetUp, so each test sees only its own
// calls.
std::vector<LoggedMessage> CourierTest::logged;
std::vector<void*> CourierTest::killed;

namespace {

// One bound for every wait here: the accept in ConnectedPair and Serve, and the receive timeout on
// accepted sockets.
const DWORD WAIT_MS = 5000;

void RecordLog(const USER_INFO_STRUCT& user, const char* text, int length, bool outgoing)
{
    // The text stops at the first NUL within length, while length is kept as given. So text
    // "hi\0\0" with length 4 records "hi" and 4.
    CourierTest::logged.push_back({user.userNumber, std::string(text, strnlen(text, length)), length, outgoing});
}

void RecordKill(void* event)
{
    CourierTest::killed.push_back(event);
}

sockaddr_in LoopbackAddress(u_short port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = Loopback();
    return address;
}

void SetReceiveTimeout(SOCKET socket)
{
    const DWORD ms = WAIT_MS;
    // On Winsock SO_RCVTIMEO is a DWORD in milliseconds, so a blocking recv fails after 5000 ms
    // instead of waiting forever, which ends ReceiveExactly's loop.
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM param)
{
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    // TRUE keeps EnumThreadWindows going through every top-level window of the thread.
    return TRUE;
}

std::vector<HWND> AllThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::string ClassOf(HWND window)
{
    // Starting as an empty string means a failed GetClassNameA yields "", which matches no class
    // name searched for.
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A fault (reading past a block, say) ends the run at once: left to Wine's
// debugger, it would hang until the test's time runs out.
LONG WINAPI ExitOnFault(EXCEPTION_POINTERS* fault)
{
    fprintf(stderr, "fault 0x%08lx at %p\n", fault->ExceptionRecord->ExceptionCode,
            fault->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    ExitProcess(3);
}

} // namespace

void CourierTest::SetUpTestSuite()
{
    // The filter is process-wide, so it also covers faults inside courier's code during any test.
    SetUnhandledExceptionFilter(ExitOnFault);
    DW_Init();
    DS_Init(1, 1);
}

void CourierTest::SetUp()
{
    logged.clear();
    killed.clear();
    static const RosterDoubleSink sink = {RecordLog, RecordKill};
    RosterDouble_SetSink(&sink);
}

// Courier's windows and facade's notices are what a test can leave open.
void CourierTest::TearDown()
{
    for (const char* className : {"NUVSendMsg", "NUVGotMsg", "NUVInfo"})
        for (HWND window : ThreadWindows(className))
            DestroyWindow(window);
    // Messages posted while the windows were destroyed are dispatched before the sink is removed,
    // so their roster calls are still recorded.
    PumpPending();
    // With no sink, any later DU_LogMsg or DU_KillEvent call from a straggling message does
    // nothing.
    RosterDouble_SetSink(nullptr);
}

bool PumpUntil(const std::function<bool()>& done, DWORD boundMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays correct across the tick counter's wrap: start 0xFFFFFFF0 and
        // now 0x10 give 0x20, which is 32 ms.
        if (GetTickCount() - start > boundMs)
            return false;
        // Wakes on input or after 20 ms, so done and the bound are rechecked at least that often
        // even when no messages come.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    return true;
}

void PumpPending()
{
    MSG message;
    // Five rounds of draining with 10 ms pauses, about 50 ms, also catch messages that handlers
    // post while earlier ones are dispatched.
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(10);
    }
}

std::vector<HWND> ThreadWindows(const char* className)
{
    std::vector<HWND> windows = AllThreadWindows();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&](HWND window) { return ClassOf(window) != className; }),
                  windows.end());
    std::reverse(windows.begin(), windows.end()); // enumeration runs newest first
    return windows;
}

std::string WindowText(HWND window)
{
    // One extra byte for the terminating NUL. The resize then keeps only the characters actually
    // copied.
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    text.resize(GetWindowTextA(window, &text[0], static_cast<int>(text.size())));
    return text;
}

std::string ItemText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

std::string InfoText(HWND info)
{
    return WindowText(FindWindowExA(info, nullptr, "Edit", nullptr));
}

HWND FindInfo(const std::string& title)
{
    for (HWND window : ThreadWindows("NUVInfo"))
        if (WindowText(window) == title)
            return window;
    return nullptr;
}

void Click(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

MainWindowDouble::MainWindowDouble()
{
    // The static initializer registers the class once, on the first construction, and every later
    // double reuses the name.
    static const char* className = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "CourierTestMain";
        RegisterClassA(&windowClass);
        return "CourierTestMain";
    }();
    window_ = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // The pointer is stored only after creation, so messages sent during CreateWindowExA find self
    // null and go to DefWindowProcA.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MainWindowDouble::~MainWindowDouble()
{
    DestroyWindow(window_);
}

LRESULT CALLBACK MainWindowDouble::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<MainWindowDouble*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_NUV_GET_SERVER_SOCKET)
        return self->serverSocket;
    return DefWindowProcA(window, message, wParam, lParam);
}

uint32_t Loopback()
{
    return htonl(INADDR_LOOPBACK);
}

void Listen(SocketHandle& listener, u_short* port)
{
    listener.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    sockaddr_in address = LoopbackAddress(0);
    int length = sizeof address;
    bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener.Get(), SOMAXCONN);
    getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
}

// The listener lives only inside this function, and the port it bound is returned once it goes out
// of scope.
u_short RefusingPort()
{
    SocketHandle listener;
    u_short port = 0;
    Listen(listener, &port);
    return port;
}

void ConnectedPair(SocketHandle& ours, SocketHandle& theirs)
{
    SocketHandle listener;
    u_short port = 0;
    Listen(listener, &port);
    ours.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = LoopbackAddress(port);
    connect(ours.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The listener becomes readable when the loopback connect is queued. If nothing arrives within
    // WAIT_MS, theirs is not reset.
    if (Readable(listener.Get(), WAIT_MS))
        theirs.Reset(accept(listener.Get(), nullptr, nullptr));
    SetReceiveTimeout(theirs.Get());
}

std::string ReceiveExactly(SOCKET socket, size_t size)
{
    std::string data;
    char buffer[4096];
    while (data.size() < size) {
        const int want = static_cast<int>(std::min(sizeof buffer, size - data.size()));
        const int got = recv(socket, buffer, want, 0);
        // 0 is an orderly close and SOCKET_ERROR covers errors and the receive timeout; both end
        // the read with what was gathered.
        if (got <= 0)
            break;
        data.append(buffer, got);
    }
    return data;
}

bool Readable(SOCKET socket, long ms)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Splits milliseconds into seconds and microseconds: 1500 gives {1, 500000}. Winsock ignores
    // select's first argument.
    timeval timeout = {ms / 1000, (ms % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &timeout) > 0;
}

PeerDouble::PeerDouble(std::function<void(SOCKET)> answer) : answer_(std::move(answer))
{
    Listen(listener_, &port_);
    // Listen runs first, so port_ is set before the thread starts and before the constructor
    // returns.
    thread_ = std::thread(&PeerDouble::Serve, this);
}

PeerDouble::~PeerDouble()
{
    if (thread_.joinable())
        thread_.join();
}

std::string PeerDouble::Block()
{
    // Joining first means block_ is read only after Serve has finished writing it.
    if (thread_.joinable())
        thread_.join();
    return block_;
}

void PeerDouble::Serve()
{
    // With no connection within WAIT_MS, Serve returns with block_ empty and answer_ is never
    // called.
    if (!Readable(listener_.Get(), WAIT_MS))
        return;
    SocketHandle peer(accept(listener_.Get(), nullptr, nullptr));
    SetReceiveTimeout(peer.Get());
    block_ = ReceiveExactly(peer.Get(), sizeof(EventHeader));
    if (block_.size() == sizeof(EventHeader)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(block_.data());
        // Header bytes 2 and 3 give the payload length low byte first. Bytes 0x10 and 0x01 ask for
        // 272 more bytes.
        block_ += ReceiveExactly(peer.Get(), bytes[2] | bytes[3] << 8);
    }
    // answer_ gets the socket even when the block came short after a close or timeout.
    answer_(peer.Get());
}
