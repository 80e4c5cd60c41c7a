// nuvctl: the end-to-end tests' hands inside the Wine prefix. It looks at
// and pokes the windows and processes of NUV.EXE on behalf of a test script.
//
// Protocol: one command per line on stdin, fields separated by tabs (a field
// may carry \t, \n, \r and \\ escapes); one JSON object per line on stdout,
// always with "ok", and "error" when the command failed. Window handles and
// process ids travel as decimal numbers. Anything that could block on a busy
// target is posted or sent with a timeout, so the driver never hangs.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Owned.h"

namespace {

const UINT kSendTimeoutMs = 5000;

// A command that cannot be carried out; its text becomes the error line.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Answered with the command's usage line.
struct MissingArgument {};

std::string toUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring fromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], size);
    return out;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += (char)c;
            }
        }
    }
    return out + "\"";
}

// Builds one JSON object field by field; values are already JSON text.
class JsonObject {
public:
    JsonObject& raw(const char* key, const std::string& json)
    {
        body_ += (body_.empty() ? "" : ",") + quoted(key) + ":" + json;
        return *this;
    }
    JsonObject& str(const char* key, const std::string& text) { return raw(key, quoted(text)); }
    JsonObject& num(const char* key, long long value) { return raw(key, std::to_string(value)); }
    JsonObject& flag(const char* key, bool value) { return raw(key, value ? "true" : "false"); }
    std::string text() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

std::string jsonArray(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + "]";
}

// The fields of one command line, with typed access that fails cleanly.
class Args {
public:
    explicit Args(std::vector<std::string> fields) : fields_(std::move(fields)) {}

    size_t count() const { return fields_.size(); }
    bool has(size_t i) const { return i < fields_.size() && !fields_[i].empty(); }

    const std::string& text(size_t i) const
    {
        if (i >= fields_.size())
            throw MissingArgument();
        return fields_[i];
    }

    long long number(size_t i) const
    {
        const std::string& field = text(i);
        char* end = nullptr;
        long long value = strtoll(field.c_str(), &end, 0);
        if (field.empty() || *end)
            throw CommandError("not a number: " + field);
        return value;
    }

    long long number(size_t i, long long fallback) const { return has(i) ? number(i) : fallback; }

    HWND window(size_t i) const
    {
        HWND hwnd = (HWND)(UINT_PTR)number(i);
        if (!IsWindow(hwnd))
            throw CommandError("no such window: " + text(i));
        return hwnd;
    }

private:
    std::vector<std::string> fields_;
};

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string windowClass(HWND hwnd)
{
    wchar_t name[256] = L"";
    GetClassNameW(hwnd, name, 256);
    return toUtf8(name);
}

// Reads the text with a timeout: GetWindowText would wait forever on a
// window of a hung process.
std::string windowText(HWND hwnd)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, (LPARAM)&text[0], SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
    text.resize(copied);
    return toUtf8(text);
}

DWORD windowProcess(HWND hwnd)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

std::string handleText(HWND hwnd)
{
    return std::to_string((UINT_PTR)hwnd);
}

std::string describeTopLevel(HWND hwnd)
{
    return JsonObject()
        .raw("hwnd", handleText(hwnd))
        .str("class", windowClass(hwnd))
        .str("title", windowText(hwnd))
        .num("pid", windowProcess(hwnd))
        .flag("visible", IsWindowVisible(hwnd))
        .raw("owner", handleText(GetWindow(hwnd, GW_OWNER)))
        .text();
}

std::string describeChild(HWND hwnd)
{
    return JsonObject()
        .raw("hwnd", handleText(hwnd))
        .str("class", windowClass(hwnd))
        .num("id", (int)GetDlgCtrlID(hwnd))
        .str("text", windowText(hwnd))
        .flag("visible", IsWindowVisible(hwnd))
        .flag("enabled", IsWindowEnabled(hwnd))
        .text();
}

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM list)
{
    ((std::vector<HWND>*)list)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> found;
    EnumWindows(collectWindow, (LPARAM)&found);
    return found;
}

std::vector<HWND> childWindows(HWND parent)
{
    std::vector<HWND> found;
    EnumChildWindows(parent, collectWindow, (LPARAM)&found);
    return found;
}

// A process handle, closed when the command is done with it.
OwnedHandle openProcess(DWORD pid, DWORD access)
{
    OwnedHandle process(OpenProcess(access, FALSE, pid));
    if (!process)
        throw CommandError("cannot open process " + std::to_string(pid));
    return process;
}

// A Toolhelp snapshot of the processes of this prefix; like a file's handle,
// INVALID_HANDLE_VALUE when there is none.
OwnedFile processSnapshot()
{
    OwnedFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        throw CommandError("cannot list processes");
    return snapshot;
}

// Empty for the processes that do not let us look (the system's own).
std::string imagePath(DWORD pid)
{
    try {
        const OwnedHandle process = openProcess(pid, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ);
        wchar_t path[MAX_PATH] = L"";
        GetModuleFileNameExW(process.get(), nullptr, path, MAX_PATH);
        return toUtf8(path);
    } catch (const CommandError&) {
        return {};
    }
}

bool sendWithTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD_PTR* result)
{
    return SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, result) != 0;
}

// Memory in the process of a window, for the control messages whose
// arguments point to structures: the system copies those only within one
// process, so they must live where the control does.
class RemoteBuffer {
public:
    RemoteBuffer(HWND hwnd, size_t size)
        : process_(openProcess(windowProcess(hwnd), PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE)),
          address_(VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE))
    {
        if (!address_)
            throw CommandError("VirtualAllocEx failed, error " + std::to_string(GetLastError()));
    }
    ~RemoteBuffer() { VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE); }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    char* at(size_t offset) const { return static_cast<char*>(address_) + offset; }

    void write(size_t offset, const void* data, size_t size) const
    {
        if (!WriteProcessMemory(process_.get(), at(offset), data, size, nullptr))
            throw CommandError("WriteProcessMemory failed");
    }

    void read(size_t offset, void* data, size_t size) const
    {
        if (!ReadProcessMemory(process_.get(), at(offset), data, size, nullptr))
            throw CommandError("ReadProcessMemory failed");
    }

private:
    OwnedHandle process_;
    void* address_;
};

void post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!PostMessageW(hwnd, msg, wParam, lParam))
        throw CommandError("PostMessage failed, error " + std::to_string(GetLastError()));
}

// --- Commands: each fills the answer or throws CommandError. ---

using Handler = void (*)(const Args&, JsonObject&);

void onPing(const Args&, JsonObject&)
{
}

// windows [class] [title] [pid]: top-level windows, empty fields match all.
void onWindows(const Args& args, JsonObject& answer)
{
    std::vector<std::string> items;
    for (HWND hwnd : topLevelWindows()) {
        if (args.has(1) && windowClass(hwnd) != args.text(1))
            continue;
        if (args.has(2) && windowText(hwnd) != args.text(2))
            continue;
        if (args.has(3) && windowProcess(hwnd) != (DWORD)args.number(3))
            continue;
        items.push_back(describeTopLevel(hwnd));
    }
    answer.raw("windows", jsonArray(items));
}

void onChildren(const Args& args, JsonObject& answer)
{
    std::vector<std::string> items;
    for (HWND hwnd : childWindows(args.window(1)))
        items.push_back(describeChild(hwnd));
    answer.raw("children", jsonArray(items));
}

void onInfo(const Args& args, JsonObject& answer)
{
    HWND hwnd = (HWND)(UINT_PTR)args.number(1);
    answer.flag("exists", IsWindow(hwnd));
    if (!IsWindow(hwnd))
        return;
    RECT r = {};
    GetWindowRect(hwnd, &r);
    answer.str("class", windowClass(hwnd))
        .str("title", windowText(hwnd))
        .num("pid", windowProcess(hwnd))
        .flag("visible", IsWindowVisible(hwnd))
        .flag("enabled", IsWindowEnabled(hwnd))
        .flag("iconic", IsIconic(hwnd))
        .flag("foreground", GetForegroundWindow() == hwnd)
        .flag("topmost", (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
        .raw("rect", jsonArray({std::to_string(r.left), std::to_string(r.top), std::to_string(r.right),
                                std::to_string(r.bottom)}));
}

void onText(const Args& args, JsonObject& answer)
{
    answer.str("text", windowText(args.window(1)));
}

void onSetText(const Args& args, JsonObject& answer)
{
    std::wstring text = fromUtf8(args.text(2));
    DWORD_PTR result = 0;
    if (!sendWithTimeout(args.window(1), WM_SETTEXT, 0, (LPARAM)text.c_str(), &result))
        throw CommandError("WM_SETTEXT timed out");
    answer.num("result", (long long)result);
}

void clickButton(HWND button)
{
    post(button, BM_CLICK, 0, 0);
}

// click hwnd text: the child control (a button) with exactly this text.
void onClick(const Args& args, JsonObject&)
{
    std::string texts;
    for (HWND child : childWindows(args.window(1))) {
        std::string text = windowText(child);
        if (text == args.text(2))
            return clickButton(child);
        if (windowClass(child) == "Button")
            texts += (texts.empty() ? "" : ", ") + quoted(text);
    }
    throw CommandError("no control with text " + quoted(args.text(2)) + "; buttons: " + texts);
}

void onClickId(const Args& args, JsonObject&)
{
    HWND button = GetDlgItem(args.window(1), (int)args.number(2));
    if (!button)
        throw CommandError("no control with id " + args.text(2));
    clickButton(button);
}

// The window message of a post or send command, checked field by field.
struct MessageArgs {
    explicit MessageArgs(const Args& args)
        : hwnd(args.window(1)),
          msg((UINT)args.number(2)),
          wParam((WPARAM)args.number(3, 0)),
          lParam((LPARAM)args.number(4, 0))
    {
    }
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

void onPost(const Args& args, JsonObject&)
{
    MessageArgs m(args);
    post(m.hwnd, m.msg, m.wParam, m.lParam);
}

void onSend(const Args& args, JsonObject& answer)
{
    MessageArgs m(args);
    DWORD_PTR result = 0;
    if (!sendWithTimeout(m.hwnd, m.msg, m.wParam, m.lParam, &result))
        throw CommandError("SendMessage timed out");
    answer.num("result", (long long)(LONG_PTR)result);
}

// copydata hwnd id hex-bytes: WM_COPYDATA with these bytes, as another
// program hands a record over.
void onCopyData(const Args& args, JsonObject& answer)
{
    const std::string& hex = args.text(3);
    if (hex.size() % 2)
        throw CommandError("odd hex length");
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes += (char)strtol(hex.substr(i, 2).c_str(), nullptr, 16);
    COPYDATASTRUCT copy = {(ULONG_PTR)args.number(2), (DWORD)bytes.size(), &bytes[0]};
    DWORD_PTR result = 0;
    if (!sendWithTimeout(args.window(1), WM_COPYDATA, 0, (LPARAM)&copy, &result))
        throw CommandError("WM_COPYDATA timed out");
    answer.num("result", (long long)(LONG_PTR)result);
}

// key hwnd vk: a key press and release, as a keyboard would post them.
void onKey(const Args& args, JsonObject&)
{
    HWND hwnd = args.window(1);
    UINT vk = (UINT)args.number(2);
    LPARAM down = 1 | (MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
    post(hwnd, WM_KEYDOWN, vk, down);
    post(hwnd, WM_KEYUP, vk, down | 0xC0000000);
}

void onType(const Args& args, JsonObject&)
{
    HWND hwnd = args.window(1);
    for (wchar_t c : fromUtf8(args.text(2)))
        post(hwnd, WM_CHAR, c, 1);
}

// hold hwnd vk 0|1: marks a key as held or released in the input state of
// the window's thread, as GetKeyState there sees it (posted key messages do
// not change that state, a keyboard would).
void onHold(const Args& args, JsonObject&)
{
    HWND hwnd = args.window(1);
    const int vk = (int)args.number(2) & 0xFF;
    const bool held = args.number(3) != 0;
    MSG none;
    PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE);  // a thread needs a queue to attach
    const DWORD target = GetWindowThreadProcessId(hwnd, nullptr);
    if (!AttachThreadInput(GetCurrentThreadId(), target, TRUE))
        throw CommandError("AttachThreadInput failed, error " + std::to_string(GetLastError()));
    BYTE state[256];
    GetKeyboardState(state);
    state[vk] = held ? 0x80 : 0;
    const BOOL set = SetKeyboardState(state);
    AttachThreadInput(GetCurrentThreadId(), target, FALSE);
    if (!set)
        throw CommandError("SetKeyboardState failed");
}

// clipboard text: puts the text on the prefix's clipboard as CF_TEXT.
void onClipboard(const Args& args, JsonObject&)
{
    const std::string& text = args.text(1);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block)
        throw CommandError("GlobalAlloc failed");
    memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        throw CommandError("OpenClipboard failed, error " + std::to_string(GetLastError()));
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!placed) {
        GlobalFree(block);
        throw CommandError("SetClipboardData failed");
    }
}

// show hwnd cmd: asynchronous, so a busy target cannot stall the driver;
// the caller waits for the state it wants.
void onShow(const Args& args, JsonObject& answer)
{
    HWND hwnd = args.window(1);
    answer.flag("was_visible", IsWindowVisible(hwnd));
    if (!ShowWindowAsync(hwnd, (int)args.number(2)))
        throw CommandError("ShowWindowAsync failed");
}

// itemtexts hwnd column: the texts of one column of a list view, in the
// order the rows are shown.
void onItemTexts(const Args& args, JsonObject& answer)
{
    HWND list = args.window(1);
    const int column = (int)args.number(2);
    DWORD_PTR rows = 0;
    if (!sendWithTimeout(list, LVM_GETITEMCOUNT, 0, 0, &rows))
        throw CommandError("LVM_GETITEMCOUNT timed out");
    const int textRoom = 512;
    RemoteBuffer remote(list, sizeof(LVITEMW) + textRoom * sizeof(wchar_t));
    std::vector<std::string> texts;
    for (DWORD_PTR row = 0; row < rows; ++row) {
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = (LPWSTR)remote.at(sizeof item);
        item.cchTextMax = textRoom;
        remote.write(0, &item, sizeof item);
        DWORD_PTR length = 0;
        if (!sendWithTimeout(list, LVM_GETITEMTEXTW, row, (LPARAM)remote.at(0), &length))
            throw CommandError("LVM_GETITEMTEXT timed out");
        std::wstring text(length, L'\0');
        if (length)
            remote.read(sizeof item, &text[0], length * sizeof(wchar_t));
        texts.push_back(quoted(toUtf8(text)));
    }
    answer.raw("texts", jsonArray(texts));
}

// headeritem hwnd index: where a list view's column header is on the
// screen, as a rect [left, top, right, bottom].
void onHeaderItem(const Args& args, JsonObject& answer)
{
    HWND list = args.window(1);
    DWORD_PTR header = 0;
    if (!sendWithTimeout(list, LVM_GETHEADER, 0, 0, &header) || !header)
        throw CommandError("no header");
    RemoteBuffer remote(list, sizeof(RECT));
    DWORD_PTR found = 0;
    if (!sendWithTimeout((HWND)header, HDM_GETITEMRECT, (WPARAM)args.number(2), (LPARAM)remote.at(0), &found))
        throw CommandError("HDM_GETITEMRECT timed out");
    if (!found)
        throw CommandError("no header item " + args.text(2));
    RECT r;
    remote.read(0, &r, sizeof r);
    MapWindowPoints((HWND)header, nullptr, (POINT*)&r, 2);
    answer.raw("rect", jsonArray({std::to_string(r.left), std::to_string(r.top), std::to_string(r.right),
                                  std::to_string(r.bottom)}));
}

// tooltips hwnd: the texts of every tool of a tooltip control, in the
// control's order, e.g. the tips of the notification area's icons.
void onTooltips(const Args& args, JsonObject& answer)
{
    HWND tips = args.window(1);
    DWORD_PTR tools = 0;
    if (!sendWithTimeout(tips, TTM_GETTOOLCOUNT, 0, 0, &tools))
        throw CommandError("TTM_GETTOOLCOUNT timed out");
    const int textRoom = 512;  // a tip never holds more than the shell's 128 characters
    RemoteBuffer remote(tips, sizeof(TTTOOLINFOW) + textRoom * sizeof(wchar_t));
    std::vector<std::string> texts;
    for (DWORD_PTR index = 0; index < tools; ++index) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.lpszText = (LPWSTR)remote.at(sizeof tool);
        remote.write(0, &tool, sizeof tool);
        const wchar_t empty = L'\0';
        remote.write(sizeof tool, &empty, sizeof empty);
        DWORD_PTR found = 0;
        if (!sendWithTimeout(tips, TTM_ENUMTOOLSW, index, (LPARAM)remote.at(0), &found))
            throw CommandError("TTM_ENUMTOOLS timed out");
        if (!found)
            continue;
        std::wstring text(textRoom, L'\0');
        remote.read(sizeof tool, &text[0], textRoom * sizeof(wchar_t));
        text.resize(wcsnlen(text.c_str(), textRoom));
        texts.push_back(quoted(toUtf8(text)));
    }
    answer.raw("texts", jsonArray(texts));
}

// A hook procedure of textspy.dll, which lies beside nuvctl.exe; the system
// loads the DLL into the program whose thread the hook is set on.
struct SpyHook {
    HMODULE module;
    HOOKPROC procedure;
};

SpyHook spyHook(const char* name)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (length > 0 && path[length - 1] != L'\\')
        --length;
    std::wstring dll = std::wstring(path, length) + L"textspy.dll";
    HMODULE spy = LoadLibraryW(dll.c_str());
    if (!spy)
        throw CommandError("cannot load " + toUtf8(dll));
    HOOKPROC hook = (HOOKPROC)(void*)GetProcAddress(spy, name);
    if (!hook)
        throw CommandError(std::string("no ") + name + " in " + toUtf8(dll));
    return {spy, hook};
}

// spystatus hwnd: from now on, the status bar texts that the window's thread
// sets are appended to "statustexts.log" in its program's current folder
// (see textspy.cpp). The hook lasts as long as nuvctl runs.
void onSpyStatus(const Args& args, JsonObject&)
{
    const DWORD thread = GetWindowThreadProcessId(args.window(1), nullptr);
    SpyHook spy = spyHook("StatusTextHook");
    if (!SetWindowsHookExW(WH_CALLWNDPROC, spy.procedure, spy.module, thread))
        throw CommandError("SetWindowsHookEx failed, error " + std::to_string(GetLastError()));
}

// settle hwnd [ms]: waits (25 s unless told) until the window's thread has
// handled every message posted to it before this command, and painted what
// they left to paint: a posted key, click or command has then had its whole
// effect on the screen (see textspy.cpp).
void onSettle(const Args& args, JsonObject&)
{
    HWND hwnd = args.window(1);
    const DWORD timeout = (DWORD)args.number(2, 25000);
    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    static DWORD settles = 0;
    const DWORD number = (GetCurrentProcessId() << 16) ^ ++settles;
    const std::wstring name = L"nuvctl-settled-" + std::to_wstring(number);
    HANDLE settled = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (!settled)
        throw CommandError("CreateEvent failed, error " + std::to_string(GetLastError()));
    SpyHook spy = spyHook("SettleHook");
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, spy.procedure, spy.module, thread);
    if (!hook) {
        CloseHandle(settled);
        throw CommandError("SetWindowsHookEx failed, error " + std::to_string(GetLastError()));
    }
    DWORD waited = WAIT_FAILED;
    if (PostMessageW(hwnd, RegisterWindowMessageW(L"nuvctl-settle"), number, 0))
        waited = WaitForSingleObject(settled, timeout);
    UnhookWindowsHookEx(hook);
    CloseHandle(settled);
    if (waited != WAIT_OBJECT_0)
        throw CommandError("the window's thread did not settle in " + std::to_string(timeout) + " ms");
}

void onForeground(const Args&, JsonObject& answer)
{
    answer.raw("hwnd", handleText(GetForegroundWindow()));
}

void onProcesses(const Args&, JsonObject& answer)
{
    const OwnedFile snapshot = processSnapshot();
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    std::vector<std::string> items;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        items.push_back(JsonObject()
                            .num("pid", entry.th32ProcessID)
                            .num("parent", entry.th32ParentProcessID)
                            .str("exe", toUtf8(entry.szExeFile))
                            .str("path", imagePath(entry.th32ProcessID))
                            .text());
    }
    answer.raw("processes", jsonArray(items));
}

// wait pid [ms]: waits up to ms (default 0) and reports the exit code.
void onWait(const Args& args, JsonObject& answer)
{
    const OwnedHandle process = openProcess((DWORD)args.number(1), SYNCHRONIZE | PROCESS_QUERY_INFORMATION);
    DWORD waited = WaitForSingleObject(process.get(), (DWORD)args.number(2, 0));
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    answer.flag("exited", waited == WAIT_OBJECT_0);
    if (waited == WAIT_OBJECT_0)
        answer.num("code", code);
}

void onKill(const Args& args, JsonObject&)
{
    const OwnedHandle process = openProcess((DWORD)args.number(1), PROCESS_TERMINATE);
    if (!TerminateProcess(process.get(), (UINT)args.number(2, 1)))
        throw CommandError("TerminateProcess failed");
}

struct Command {
    Handler handler;
    const char* usage;
};

const std::map<std::string, Command> kCommands = {
    {"ping", {onPing, "ping"}},
    {"windows", {onWindows, "windows [class] [title] [pid]"}},
    {"children", {onChildren, "children hwnd"}},
    {"info", {onInfo, "info hwnd"}},
    {"text", {onText, "text hwnd"}},
    {"settext", {onSetText, "settext hwnd text"}},
    {"click", {onClick, "click hwnd button-text"}},
    {"clickid", {onClickId, "clickid hwnd control-id"}},
    {"post", {onPost, "post hwnd msg [wparam] [lparam]"}},
    {"send", {onSend, "send hwnd msg [wparam] [lparam]"}},
    {"copydata", {onCopyData, "copydata hwnd id hex-bytes"}},
    {"key", {onKey, "key hwnd vk"}},
    {"type", {onType, "type hwnd text"}},
    {"hold", {onHold, "hold hwnd vk 0|1"}},
    {"clipboard", {onClipboard, "clipboard text"}},
    {"show", {onShow, "show hwnd sw-command"}},
    {"itemtexts", {onItemTexts, "itemtexts hwnd column"}},
    {"headeritem", {onHeaderItem, "headeritem hwnd index"}},
    {"spystatus", {onSpyStatus, "spystatus hwnd"}},
    {"settle", {onSettle, "settle hwnd [ms]"}},
    {"tooltips", {onTooltips, "tooltips hwnd"}},
    {"foreground", {onForeground, "foreground"}},
    {"processes", {onProcesses, "processes"}},
    {"wait", {onWait, "wait pid [ms]"}},
    {"kill", {onKill, "kill pid [exit-code]"}},
};

std::string failure(const std::string& text)
{
    return JsonObject().flag("ok", false).str("error", text).text();
}

std::string answer(const std::string& line)
{
    Args args(splitFields(line));
    auto command = kCommands.find(args.text(0));
    if (command == kCommands.end())
        return failure("unknown command: " + args.text(0));
    JsonObject result;
    result.flag("ok", true);
    try {
        command->second.handler(args, result);
    } catch (const MissingArgument&) {
        return failure(std::string("missing argument; usage: ") + command->second.usage);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
    return result.text();
}

}  // namespace

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line == "quit")
            break;
        std::string reply;
        try {
            reply = answer(line);
        } catch (...) {
            reply = failure("internal error");
        }
        fwrite(reply.data(), 1, reply.size(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
    return 0;
}
