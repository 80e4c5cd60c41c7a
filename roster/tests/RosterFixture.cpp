#include "RosterFixture.h"

#include <cstring>

#include "MainWindowMessages.h"
#include "WindowObject.h"

void WriteBytes(const char* path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file; a failed open fails the test and returns from this
    // function.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadBytes(const char* path)
{
    std::string bytes;
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD got;
    // Reads 4096-byte chunks until a read fails or returns nothing, so a 10000-byte file takes
    // three reads plus the empty one.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void ClearFolder()
{
    DeleteFileA("list.dat");
    // list.dat.new is removed whether it was left as a directory or as a file; the call that does
    // not match fails and changes nothing.
    RemoveDirectoryA("list.dat.new");
    DeleteFileA("list.dat.new");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(".\\data\\*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // The search also yields "." and ".."; deleting those fails without effect, and
            // subdirectories are not removed.
            DeleteFileA((std::string(".\\data\\") + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    CreateDirectoryA(".\\data", nullptr);
}

std::string MessageFile(uint32_t number)
{
    return ".\\data\\" + std::to_string(number) + ".tmp";
}

USER_INFO_STRUCT Record(uint32_t number, const char* nickname)
{
    USER_INFO_STRUCT info = {};
    info.userNumber = number;
    // Copies at most one byte less than the field, so the zeroed last byte always ends the
    // nickname.
    std::strncpy(info.nickname, nickname, sizeof info.nickname - 1);
    std::strcpy(info.password, "secret");
    info.zipCode = 12345;
    info.address = TEST_NET_ADDRESS;
    // Bytes derived from the number make records of different contacts differ here: number 42
    // gives 126, 127, 128 and so on, wrapping past 255.
    for (size_t i = 0; i < sizeof info.reserved; ++i)
        info.reserved[i] = static_cast<uint8_t>(number * 3 + i);
    return info;
}

std::string Bytes(const USER_INFO_STRUCT& info)
{
    // The struct's raw memory, padding included; loadWith concatenates these to form list.dat.
    return std::string(reinterpret_cast<const char*>(&info), sizeof info);
}

std::string Block(uint16_t type, uint32_t sender, const std::string& payload, FILETIME_RAW time)
{
    EventHeader header = {type, static_cast<uint16_t>(payload.size()), sender, time};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + payload;
}

std::string Message(uint32_t sender, const char* text)
{
    // The payload keeps the terminating zero: "hi" gives a 3-byte payload.
    return Block(1060, sender, std::string(text, std::strlen(text) + 1));
}

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

PingCatcher::PingCatcher() : socket_(socket(AF_INET, SOCK_DGRAM, 0))
{
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(2655);
    // The seed differs per process and moment, so tests running side by side start at different
    // addresses.
    const DWORD seed = GetCurrentProcessId() ^ GetTickCount();
    for (DWORD attempt = 0; attempt < 64 && !bound_; ++attempt) {
        // Each attempt steps the seed by a fixed multiplier and keeps the low 16 bits as the host
        // part; up to 64 addresses are tried until a bind succeeds.
        const DWORD host = (seed + attempt * 2654435761u) & 0xFFFF;
        // Setting the last bit keeps the host part odd, so it is never zero.
        local.sin_addr.s_addr = htonl(0x7F090000u | host | 1);
        bound_ = bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    // Network order; when every attempt fails, bound_ stays false and this is the last address
    // tried.
    address_ = local.sin_addr.s_addr;
}

PingCatcher::~PingCatcher()
{
    closesocket(socket_);
}

bool PingCatcher::next(int ms, Seen* seen)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    // Splits milliseconds into seconds and microseconds: 1500 gives {1, 500000}.
    timeval wait = {ms / 1000, (ms % 1000) * 1000};
    if (select(0, &readable, nullptr, nullptr, &wait) != 1)
        return false;
    unsigned char wire[64];
    // Only datagrams of exactly 24 bytes count; any other size is consumed and reported as false.
    if (recv(socket_, reinterpret_cast<char*>(wire), sizeof wire, 0) != 24)
        return false;
    // Fields are read little-endian: code at offset 6, status at 8, sender at 12 and target at 16.
    auto word = [&](int at) { return static_cast<uint16_t>(wire[at] | wire[at + 1] << 8); };
    auto number = [&](int at) { return static_cast<uint32_t>(word(at) | word(at + 2) << 16); };
    *seen = {word(6), word(8), number(12), number(16)};
    return true;
}

void CloseLibraryWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    const char* const libraries[] = {"roster.dll", "courier.dll", "parley.dll",
                                     "facade.dll", "conduit.dll", "iconpack.dll"};
    for (HWND window : windows) {
        const auto instance = reinterpret_cast<HMODULE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
        // GetModuleHandleA returns null for a library that is not loaded, which the nonzero
        // instance check keeps from matching. IsWindow skips a window that was already destroyed
        // along with its owner.
        for (const char* library : libraries)
            if (instance && instance == GetModuleHandleA(library) && IsWindow(window))
                DestroyWindow(window);
    }
}

MainWindowDouble::MainWindowDouble()
{
    // Visible, so that what the library invalidates shows in its update
    // region.
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, ObjectWindowClass<MainWindowDouble>("RosterTestMain"), "",
                              WS_POPUP | WS_VISIBLE, 0, 0, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
    // Clears the update region the new visible window starts with, so repaintPending reports only
    // what is invalidated later.
    ValidateRect(window_, nullptr);
}

void MainWindowDouble::pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

bool MainWindowDouble::repaintPending() const
{
    return GetUpdateRect(window_, nullptr, FALSE) != FALSE;
}

std::optional<LRESULT> MainWindowDouble::onWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NUV_GET_STATUS:
        return ownStatus;
    case WM_NUV_GET_OWN_NUMBER:
        return static_cast<LRESULT>(ownNumber);
    case WM_NUV_GET_SERVER_SOCKET:
        return serverSocket;
    case WM_NUV_SHOW_BOX:
        // lParam is the caption and wParam the text: "Error" and "No reply" are stored as "Error:
        // No reply".
        boxes.push_back(std::string(reinterpret_cast<const char*>(lParam)) + ": " +
                        reinterpret_cast<const char*>(wParam));
        return 0;
    case WM_NUV_GET_OWN_GAME:
        return reinterpret_cast<LRESULT>(ownGame);
    case WM_NUV_LAUNCH_GAME:
        launchedGame = *reinterpret_cast<const GAME_INFO*>(wParam);
        launchedStatus = static_cast<unsigned>(lParam);
        return 0;
    default:
        return std::nullopt;
    }
}
