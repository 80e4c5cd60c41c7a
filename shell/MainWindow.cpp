#include "MainWindow.h"

#include <cstdio>
#include <cstring>

#include "ErrorReporter.h"
#include "MainWindowMessages.h"
#include "Network.h"
#include "Program.h"
#include "SettingsFile.h"
#include "courier.h"
#include "enlist.h"
#include "facade.h"
#include "iconpack.h"
#include "roster.h"

bool g_menuOrDragActive = false;

namespace {

constexpr UINT kTimerPeriodsMs[][2] = {
    {MainWindow::TIMER_APPLY_DOCK, 1},
    {MainWindow::TIMER_BALLOON, 250},
    {MainWindow::TIMER_AD, 25000},
    {ServerClient::TIMER_KEEPALIVE, 60000},
    {MainWindow::TIMER_BLINK, 500},
    {MainWindow::TIMER_GAME_WATCH, 5000},
};

constexpr int kMinTrackHeight = 220;
constexpr int kDockSnapPixels = 10;
constexpr UINT kGameInfoDataId = 1000;

enum Command : unsigned {
    COMMAND_EXIT = 7,
    COMMAND_ABOUT = 13,
    COMMAND_ON_TOP = 15,
    COMMAND_ADD_USERS = 16,
    COMMAND_DOCK_LEFT = 19,
    COMMAND_DOCK_RIGHT = 20,
    COMMAND_UNDOCK = 21,
    COMMAND_VIEW_ONLINE = 51,
    COMMAND_VIEW_OFFLINE = 52,
    COMMAND_VIEW_ALL = 53,
};

// Commands on the selected contact, carried out by the contact list.
bool IsContactCommand(unsigned command)
{
    return (command >= 22 && command <= 26) || command == 49 || (command >= 55 && command <= 57) ||
           command == 61 || command == 62;
}

bool IsUnbuiltGameCommand(unsigned command)
{
    return (command >= 29 && command <= 36) || command == 38;
}

RECT WorkArea()
{
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

bool LeftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }
bool RightButtonDown() { return (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0; }

} // namespace

MainWindow::MainWindow() : server_(tray_) {}

MainWindow::~MainWindow() { dockBar_.reset(); }

void MainWindow::initialise(HWND window)
{
    window_ = window;
    DU_Init(window_);
    tray_.add(window_);
    server_.start(window_);
    for (const auto& timer : kTimerPeriodsMs)
        SetTimer(window_, timer[0], timer[1], nullptr);
}

void MainWindow::rememberRect()
{
    if (window_ && IsWindow(window_))
        GetWindowRect(window_, &lastRect_);
}

RECT MainWindow::ownNumberRect() const { return {13, 6, 103, 20}; }

RECT MainWindow::statusRect() const
{
    RECT client;
    GetClientRect(window_, &client);
    return {70, client.bottom - 48 + 29, 187, client.bottom - 48 + 48};
}

RECT MainWindow::listRect() const
{
    RECT client;
    GetClientRect(window_, &client);
    return {12, 124, 167, client.bottom - 43};
}

LRESULT MainWindow::onSize(WPARAM, LPARAM)
{
    RECT client;
    GetClientRect(window_, &client);
    HRGN region = CreateRoundRectRgn(client.left + 4, client.top + 4, client.right + 2,
                                     client.bottom + 8, 12, 12);
    // The window owns the region from here on.
    SetWindowRgn(window_, region, TRUE);
    rememberRect();
    return 0;
}

LRESULT MainWindow::onActivate(WPARAM, LPARAM) { return 0; }

LRESULT MainWindow::onQueryNewPalette(WPARAM, LPARAM) { return FALSE; }

LRESULT MainWindow::onSetFocus(WPARAM, LPARAM)
{
    focused_ = true;
    hoverUpdate(0, 0);
    RECT number = ownNumberRect(), status = statusRect();
    InvalidateRect(window_, &number, FALSE);
    InvalidateRect(window_, &status, FALSE);
    return 0;
}

LRESULT MainWindow::onKillFocus(WPARAM, LPARAM)
{
    focused_ = false;
    hoverUpdate(0, 0);
    RECT number = ownNumberRect(), status = statusRect();
    InvalidateRect(window_, &number, FALSE);
    InvalidateRect(window_, &status, FALSE);
    return 0;
}

LRESULT MainWindow::onPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);

    char number[32];
    long own = server_.ownNumber();
    if (own > 0)
        std::snprintf(number, sizeof number, "%ld", own);
    else
        std::strcpy(number, "N/A");
    SetTextColor(dc, focused_ ? RGB(255, 255, 0) : RGB(128, 128, 128));
    RECT numberRect = ownNumberRect();
    DrawTextA(dc, number, -1, &numberRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);

    paintStatus(dc);
    DU_Paint(dc, listRect());
    EndPaint(window_, &paint);
    return 0;
}

void MainWindow::paintStatus(HDC dc)
{
    struct StatusText {
        unsigned status;
        const char* text;
        COLORREF colour;
    };
    static constexpr COLORREF kYellow = RGB(255, 255, 0);
    static constexpr StatusText kTexts[] = {
        {STATUS_OFFLINE, "Offline", RGB(255, 0, 0)}, {STATUS_CONNECTING, "Connecting...", kYellow},
        {STATUS_ONLINE, "Online", RGB(0, 255, 0)},   {STATUS_AWAY, "Away", kYellow},
        {STATUS_NA, "N/A", kYellow},                 {STATUS_QUAKE2, "Quake II", kYellow},
        {STATUS_QUAKE, "Quake", kYellow},            {STATUS_UNREAL, "Unreal", kYellow},
        {STATUS_SUBSPACE, "Subspace", kYellow},      {STATUS_TANARUS, "Tanarus", kYellow},
        {STATUS_FIRETEAM, "Fireteam", kYellow},
    };
    for (const StatusText& entry : kTexts) {
        if (entry.status != server_.status())
            continue;
        SetTextColor(dc, focused_ ? entry.colour : RGB(128, 128, 128));
        RECT text = statusRect();
        text.left += 30;
        DrawTextA(dc, entry.text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
}

LRESULT MainWindow::onClose(WPARAM, LPARAM)
{
    PostQuitMessage(0);
    return 0;
}

LRESULT MainWindow::onEraseBackground(WPARAM, LPARAM) { return 1; }

LRESULT MainWindow::onShowWindow(WPARAM shown, LPARAM)
{
    if (!shown) {
        hiddenDockState_ = dockState_;
        applyEdge(DockBar::NONE);
    } else {
        applyEdge(hiddenDockState_);
    }
    return 0;
}

LRESULT MainWindow::onGetMinMaxInfo(WPARAM, LPARAM info)
{
    auto* limits = reinterpret_cast<MINMAXINFO*>(info);
    int width = 2 * GetSystemMetrics(SM_CXFRAME) + 198;
    limits->ptMinTrackSize.x = width;
    limits->ptMaxTrackSize.x = width;
    limits->ptMinTrackSize.y = kMinTrackHeight;
    if (dockState_ != DockBar::NONE && !g_menuOrDragActive && window_) {
        RECT rect;
        GetWindowRect(window_, &rect);
        limits->ptMinTrackSize.y = rect.bottom - rect.top;
        limits->ptMaxTrackSize.y = rect.bottom - rect.top;
    }
    return 0;
}

LRESULT MainWindow::onCopyData(WPARAM, LPARAM data)
{
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(data);
    if (copy->dwData != kGameInfoDataId || copy->cbData < sizeof(GAME_INFO) || !copy->lpData)
        return 0;
    std::memcpy(&server_.ownGame(), copy->lpData, sizeof(GAME_INFO));
    server_.statusCommand(STATUS_QUAKE2);
    return 1;
}

LRESULT MainWindow::onNcPaint(WPARAM, LPARAM)
{
    DW_PaintNC(window_);
    return 0;
}

LRESULT MainWindow::onNcMouseMove(WPARAM, LPARAM)
{
    hoverUpdate(0, 0);
    return 0;
}

LRESULT MainWindow::onKeyDown(WPARAM key, LPARAM)
{
    if (key == VK_ESCAPE)
        askQuit();
    else if (key == VK_F5)
        openNewMessage();
    return 0;
}

void MainWindow::askQuit()
{
    if (MessageBoxA(window_, "Do you want to quit NUV?", "NUV", MB_YESNO | MB_ICONQUESTION) == IDYES)
        PostQuitMessage(0);
}

void MainWindow::openNewMessage()
{
    USER_INFO_STRUCT nobody = {};
    DM_Send(nobody, STATUS_OFFLINE, static_cast<unsigned long>(server_.ownNumber()), window_);
}

void MainWindow::toggleOnTop()
{
    int onTop = Program::settings().readInt("Window", "OnTop") <= 0 ? 1 : 0;
    Program::settings().writeInt("Window", "OnTop", onTop);
    SetWindowPos(window_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::setView(int view)
{
    Program::settings().writeInt("NUV", "View", view);
    DU_View(Program::settings().readInt("NUV", "View"));
}

LRESULT MainWindow::onCommand(WPARAM wParam, LPARAM)
{
    const unsigned command = LOWORD(wParam);
    if (IsContactCommand(command)) {
        DU_RCommand(static_cast<unsigned short>(command));
        return 0;
    }
    if (IsUnbuiltGameCommand(command)) {
        Program::errors().noteBox("Not yet implemented");
        return 0;
    }
    switch (command) {
    case COMMAND_EXIT:
        PostQuitMessage(0);
        break;
    case ServerClient::COMMAND_AVAILABLE:
    case ServerClient::COMMAND_OFFLINE:
    case ServerClient::COMMAND_AWAY:
    case ServerClient::COMMAND_NA:
        server_.statusCommand(command);
        break;
    case COMMAND_ABOUT: {
        char text[1024];
        std::snprintf(text, sizeof text, "%s %s (v%s) (Preview)\r\nBuild %ld [%s]\r\n\r\n%s\r\nInternet: %s",
                      Network::kProductName, Network::kLongName, Network::kVersion, Network::kBuild,
                      Network::kBuildDate, Network::kOwnership, Network::kWebAddress);
        DW_Info("About NUV", text, DR_Icon("On"));
        break;
    }
    case COMMAND_ON_TOP:
        toggleOnTop();
        break;
    case COMMAND_ADD_USERS:
        DZ_Find(window_, server_.connectedSocket());
        DU_RefreshIP(server_.connectedSocket());
        break;
    case COMMAND_DOCK_LEFT:
        applyEdge(DockBar::LEFT);
        break;
    case COMMAND_DOCK_RIGHT:
        applyEdge(DockBar::RIGHT);
        break;
    case COMMAND_UNDOCK:
        applyEdge(DockBar::NONE);
        dragOrUndock(true);
        break;
    case COMMAND_VIEW_ONLINE:
        setView(1);
        break;
    case COMMAND_VIEW_OFFLINE:
        setView(2);
        break;
    case COMMAND_VIEW_ALL:
        setView(0);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT MainWindow::onTimer(WPARAM id, LPARAM)
{
    switch (id) {
    case TIMER_APPLY_DOCK:
        KillTimer(window_, TIMER_APPLY_DOCK);
        PostMessageA(window_, WM_SHOWWINDOW, FALSE, 0);
        PostMessageA(window_, WM_SHOWWINDOW, TRUE, 0);
        break;
    case TIMER_BALLOON:
        if (focused_ && GetFocus() != window_)
            focused_ = false;
        break;
    case TIMER_AD:
        closeBalloon();
        break;
    case ServerClient::TIMER_RECONNECT:
        server_.onReconnectTimer();
        break;
    case ServerClient::TIMER_KEEPALIVE:
        server_.onKeepAliveTimer();
        break;
    case TIMER_BLINK:
        tray_.blink(server_.status(), server_.ownNumber());
        break;
    default:
        break;
    }
    return 0;
}

LRESULT MainWindow::onMouseMove(WPARAM, LPARAM position)
{
    POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    if (point.x == lastMouse_.x && point.y == lastMouse_.y)
        return 0;
    lastMouse_ = point;
    hoverUpdate(point.x, point.y);
    return 0;
}

void MainWindow::hoverUpdate(int x, int y)
{
    if (x == 0 && y == 0) {
        POINT cursor = {0, 0};
        if (focused_) {
            GetCursorPos(&cursor);
            ScreenToClient(window_, &cursor);
        }
        x = cursor.x;
        y = cursor.y;
    }
    lastMouseTick_ = GetTickCount();
    closeBalloon();
    DU_Hilight(x, y, listRect());
}

void MainWindow::closeBalloon()
{
    if (balloon_) {
        DestroyWindow(balloon_);
        balloon_ = nullptr;
    }
}

LRESULT MainWindow::onButtonDown(WPARAM, LPARAM)
{
    SetFocus(window_);
    hoverUpdate(0, 0);
    dragOrUndock(false);
    return 0;
}

// Moves the window with the cursor while the left button is held, docking
// it when the cursor comes near a work area edge; or, for the undock
// command, gives it back its free height in the middle of the screen.
void MainWindow::dragOrUndock(bool undock)
{
    const RECT work = WorkArea();
    RECT rect;
    GetWindowRect(window_, &rect);
    const int width = rect.right - rect.left;
    const int dockedHeight = work.bottom - work.top + 4;
    if (rect.bottom - rect.top != dockedHeight)
        freeHeight_ = rect.bottom - rect.top;
    if (undock) {
        SetWindowPos(window_, nullptr, 0, 0, width, freeHeight_, SWP_NOMOVE | SWP_NOZORDER);
        DW_Center(window_, true);
        return;
    }
    if (RightButtonDown())
        return;

    POINT grab;
    GetCursorPos(&grab);
    ScreenToClient(window_, &grab);
    grab.x += GetSystemMetrics(SM_CXFRAME) - 1;
    grab.y += GetSystemMetrics(SM_CYFRAME) - 1;

    g_menuOrDragActive = true;
    int edge = dockState_;
    while (LeftButtonDown()) {
        POINT cursor;
        GetCursorPos(&cursor);
        DW_Idle();
        Sleep(1);
        if (cursor.x <= work.left + kDockSnapPixels) {
            edge = DockBar::LEFT;
            int x = dockState_ == DockBar::LEFT ? work.left - width : work.left - 4;
            MoveWindow(window_, x, work.top - 4, width, dockedHeight, TRUE);
        } else if (cursor.x < work.right - kDockSnapPixels) {
            edge = DockBar::NONE;
            MoveWindow(window_, cursor.x - grab.x, cursor.y - grab.y, width, freeHeight_, TRUE);
        } else {
            edge = DockBar::RIGHT;
            int x = dockState_ == DockBar::RIGHT ? work.right : work.right - width + 5;
            MoveWindow(window_, x, work.top - 4, width, dockedHeight, TRUE);
        }
    }
    g_menuOrDragActive = false;
    applyEdge(edge);
}

void MainWindow::applyEdge(int edge)
{
    if (edge == dockState_)
        return;
    if (edge == DockBar::NONE) {
        dockState_ = DockBar::NONE;
        dockBar_.reset();
        Program::settings().writeInt("Window", "Dock", DockBar::NONE);
        return;
    }
    dockBar_.reset();
    dockBar_ = std::make_unique<DockBar>(window_, static_cast<DockBar::Edge>(edge));
    Program::settings().writeInt("Window", "Dock", edge);
    const RECT work = WorkArea();
    RECT rect;
    GetWindowRect(window_, &rect);
    const int width = rect.right - rect.left;
    const int x = edge == DockBar::LEFT ? work.left - 4 : work.right - width + 5;
    dockState_ = edge;
    MoveWindow(window_, x, work.top - 4, width, work.bottom - work.top + 4, TRUE);
    dockBar_->claim();
}

LRESULT MainWindow::onLeftDoubleClick(WPARAM, LPARAM)
{
    DU_RClick();
    DU_UserEvent();
    return 0;
}

LRESULT MainWindow::onRightButtonUp(WPARAM, LPARAM)
{
    hoverUpdate(0, 0);
    return 0;
}

LRESULT MainWindow::onPaletteChanged(WPARAM, LPARAM) { return 0; }

LRESULT MainWindow::onDestroy(WPARAM, LPARAM)
{
    rememberRect();
    return 0;
}

LRESULT MainWindow::onTray(WPARAM, LPARAM mouseMessage)
{
    if (mouseMessage == WM_LBUTTONDBLCLK && !DU_DoNextEvent()) {
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
    }
    return 0;
}

LRESULT MainWindow::onShowBox(WPARAM text, LPARAM title)
{
    MessageBoxA(GetActiveWindow(), reinterpret_cast<const char*>(text),
                reinterpret_cast<const char*>(title), MB_OK);
    return 0;
}

LRESULT MainWindow::onInvalidateStatus(WPARAM, LPARAM)
{
    RECT status = statusRect();
    InvalidateRect(window_, &status, FALSE);
    return 0;
}

LRESULT MainWindow::onConnectResult(WPARAM code, LPARAM value)
{
    server_.onConnectResult(code, value);
    return 0;
}

LRESULT MainWindow::onGetStatus(WPARAM, LPARAM) { return server_.status(); }

LRESULT MainWindow::onGetOwnNumber(WPARAM, LPARAM) { return server_.ownNumber(); }

LRESULT MainWindow::onGetServerSocket(WPARAM, LPARAM) { return server_.connectedSocket(); }

LRESULT MainWindow::onSendNote(WPARAM, LPARAM)
{
    server_.sendNote();
    return 0;
}

LRESULT MainWindow::onGetOwnGame(WPARAM, LPARAM)
{
    GAME_INFO& game = server_.ownGame();
    return game.serverName[0] ? reinterpret_cast<LRESULT>(&game) : 0;
}

LRESULT MainWindow::onSocketEvent(WPARAM socket, LPARAM event)
{
    server_.onSocketEvent(socket, event);
    return 0;
}
