/*
 * Support for the courier window tests, which all run on one thread with its own message pump.
 * SetUp installs hooks that record each log call and each event release into static vectors.
 * TearDown destroys leftover courier and info windows and pumps their messages before removing the
 * hooks. MainWindowDouble is a message-only window that answers the server-socket query.
 * PeerDouble accepts one loopback connection on a second thread, reads one event block and hands
 * the socket to the test's answer.
 */
#include "CourierTestSupport.h"

#include <algorithm>
#include <cstdio>

#include "conduit.h"
#include "courier.h"
#include "facade.h"
#include "MainWindowMessages.h"
#include "WindowObject.h"

std::vector<LoggedMessage> CourierTest::logged;
std::vector<void*> CourierTest::killed;

namespace {

void RecordLog(USER_INFO_STRUCT user, char* text, int length, bool outgoing)
{
    // The text is cut at the first zero byte within length, while the length as passed is kept
    // too, so a test can check both.
    CourierTest::logged.push_back({user.userNumber, std::string(text, strnlen(text, length)), length, outgoing});
}

void RecordKill(void* event)
{
    CourierTest::killed.push_back(event);
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM param)
{
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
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
    // Ends the process with exit code 3 instead of returning from the filter.
    ExitProcess(3);
}

}  // namespace

void CourierTest::SetUpTestSuite()
{
    SetUnhandledExceptionFilter(ExitOnFault);
    DW_Init();
    DS_Init(1, 1);
}

void CourierTest::SetUp()
{
    logged.clear();
    killed.clear();
    const DM_HOOKS hooks = {RecordLog, RecordKill};
    DM_SetHooks(&hooks);
}

// Courier's windows and facade's notices are what a test can leave open.
void CourierTest::TearDown()
{
    for (const char* className : {"NUVSendMsg", "NUVGotMsg", "NUVInfo"})
        for (HWND window : ThreadWindows(className))
            DestroyWindow(window);
    PumpPending();
    DM_SetHooks(nullptr);
}

void PumpPending()
{
    MSG message;
    // Five rounds with a 10 ms sleep give messages posted by other threads or timers a chance to
    // arrive; nothing specific is waited for.
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(10);
    }
}

std::vector<HWND> ThreadWindows(const char* className)
{
    std::vector<HWND> windows = AllThreadWindows();
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [&](HWND window) { return ClassOf(window) != className; }),
        windows.end());
    std::reverse(windows.begin(), windows.end());  // enumeration runs newest first
    return windows;
}

std::string WindowText(HWND window)
{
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
    window_ = CreateWindowExA(0, ObjectWindowClass<MainWindowDouble>("CourierTestMain"), "", 0, 0, 0, 0, 0,
                              HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), this);
}

MainWindowDouble::~MainWindowDouble()
{
    DestroyWindow(window_);
}

std::optional<LRESULT> MainWindowDouble::onWindowMessage(HWND, UINT message, WPARAM, LPARAM)
{
    // Any other message goes to the default handling. A serverSocket of 0 makes RelayThroughServer
    // report NotConnected.
    if (message == WM_NUV_GET_SERVER_SOCKET)
        return serverSocket;
    return std::nullopt;
}

uint32_t Loopback()
{
    return htonl(INADDR_LOOPBACK);
}

u_short RefusingPort()
{
    // The listener closes when this returns, so the port it got has nothing listening on it
    // afterwards.
    OwnedSocket listener;
    u_short port = 0;
    Listen(listener, &port);
    return port;
}

PeerDouble::PeerDouble(std::function<void(SOCKET)> answer) : answer_(std::move(answer))
{
    Listen(listener_, &port_);
    thread_ = TestThread([this] { Serve(); });
}

PeerDouble::~PeerDouble()
{
    if (thread_.joinable())
        thread_.join();
}

std::string PeerDouble::Block()
{
    // Joining first means the serving thread has finished writing block_ before it is read.
    if (thread_.joinable())
        thread_.join();
    return block_;
}

void PeerDouble::Serve()
{
    OwnedSocket peer;
    AcceptOne(listener_, peer);
    if (!peer.valid())
        return;
    block_ = ReceiveExactly(peer.get(), sizeof(EventHeader));
    if (block_.size() == sizeof(EventHeader)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(block_.data());
        // Bytes 2 and 3 of the header are read as a little-endian length of the rest of the block:
        // 0x10 and 0x01 give 272 more bytes.
        block_ += ReceiveExactly(peer.get(), bytes[2] | bytes[3] << 8);
    }
    // The answer runs even if the block came short, with whatever was read.
    answer_(peer.get());
}
