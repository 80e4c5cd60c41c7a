/*
 * Implements MainWindow's setup and most of its message handlers. The constructor picks the
 * starting skin, and initialise connects the window to the tray icon, the hot spots, the ad panel,
 * the server connection and a fixed set of timers. The handlers mostly forward work to
 * ServerClient, SkinPainter, TrayIcon and the game watch. onTimer is the one dispatch point for
 * every timer id. Several custom messages answer other parts of the program through their return
 * value: the status, the own number, the socket and the game record. The destructor saves the skin
 * name.
 */
#include "MainWindow.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "BuiltInAds.h"
#include "ErrorReporter.h"
#include "GameWatch.h"
#include "MainWindowMessages.h"
#include "Program.h"
#include "RelayAnswer.h"
#include "SettingsFile.h"
#include "courier.h"
#include "facade.h"
#include "iconpack.h"
#include "roster.h"

// Set while a popup menu or a drag is in progress; onGetMinMaxInfo reads it to lift the fixed
// height of a docked window.
bool g_menuOrDragActive = false;

namespace {

// Each pair is a timer id and its period in milliseconds. TIMER_APPLY_DOCK fires once after 1 ms
// and kills itself. TIMER_RECONNECT and TIMER_SCROLL_REPEAT are not started here.
constexpr UINT kTimerPeriodsMs[][2] = {
    {MainWindow::TIMER_APPLY_DOCK, 1},      {MainWindow::TIMER_BALLOON, 250}, {MainWindow::TIMER_AD, 25000},
    {ServerClient::TIMER_KEEPALIVE, 60000}, {MainWindow::TIMER_BLINK, 500},   {MainWindow::TIMER_GAME_WATCH, 5000},
};

// The dwData that a WM_COPYDATA sender must use for a GAME_INFO record.
constexpr UINT kGameInfoDataId = 1000;

}  // namespace

// server_ is constructed with tray_, which is declared before server_ in the class and so already
// exists.
MainWindow::MainWindow() : server_(tray_)
{
    painter_.selectStartSkin();
}

MainWindow::~MainWindow()
{
    Program::settings().write("Window", "SkinM", painter_.skinName());
    // Resetting here destroys the dock bar before the remaining members are torn down.
    dockBar_.reset();
}

void MainWindow::initialise(HWND window)
{
    window_ = window;
    DU_Init(window_);
    tray_.add(window_);
    createParts();
    server_.start(window_);
    // The timers start last, after the ad panel and the connection that their handlers use have
    // been created.
    for (const auto& timer : kTimerPeriodsMs)
        SetTimer(window_, timer[0], timer[1], nullptr);
}

void MainWindow::createParts()
{
    spots_.create(window_, painter_.skin().bottomHeight());
    ads_ = std::make_unique<AdPanel>(window_, kBuiltInAds, std::size(kBuiltInAds));
    ads_->showNext();
}

namespace {

// The place a minimised window returns to, in screen coordinates: the
// placement counts from the work area of its monitor.
bool RestoredRect(HWND window, RECT& rect)
{
    WINDOWPLACEMENT placement = {sizeof placement};
    if (!GetWindowPlacement(window, &placement))
        return false;
    rect = placement.rcNormalPosition;
    MONITORINFO monitor = {sizeof monitor};
    // Placement coordinates count from the work area, so the offset between the work area and the
    // monitor origin is added. With a taskbar 40 pixels high at the top, the rectangle moves down
    // by 40.
    if (GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), &monitor))
        OffsetRect(&rect, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
    return true;
}

}  // namespace

// Minimised, the window lies far off the screen; what is kept is where it
// is restored to.
void MainWindow::rememberRect()
{
    if (!window_ || !IsWindow(window_))
        return;
    // Falls back to the live window rectangle when the window is not minimised or its placement
    // cannot be read.
    if (!IsIconic(window_) || !RestoredRect(window_, lastRect_))
        GetWindowRect(window_, &lastRect_);
}

LRESULT MainWindow::onSize(WPARAM, LPARAM)
{
    RECT client;
    GetClientRect(window_, &client);
    // A rounded region with 12-pixel corner ellipses. It starts 4 pixels in from the client's top
    // left and reaches 2 past its right edge and 8 past its bottom.
    HRGN region = CreateRoundRectRgn(client.left + 4, client.top + 4, client.right + 2, client.bottom + 8, 12, 12);
    // The window owns the region from here on.
    SetWindowRgn(window_, region, TRUE);
    // The list, the bar and the status box sit by the bottom edge: at a new
    // height all of them move, not only the strip that came into view.
    InvalidateRect(window_, nullptr, FALSE);
    rememberRect();
    return 0;
}

LRESULT MainWindow::onActivate(WPARAM state, LPARAM)
{
    // The palette is realised only on activation; a deactivation returns 0.
    return LOWORD(state) != WA_INACTIVE && painter_.realise(window_);
}

LRESULT MainWindow::onQueryNewPalette(WPARAM, LPARAM)
{
    return painter_.realise(window_);
}

LRESULT MainWindow::onClose(WPARAM, LPARAM)
{
    PostQuitMessage(0);
    return 0;
}

LRESULT MainWindow::onEraseBackground(WPARAM, LPARAM)
{
    // Returning 1 reports the background as erased, so nothing is cleared before the paint draws
    // over it.
    return 1;
}

LRESULT MainWindow::onCopyData(WPARAM, LPARAM data)
{
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(data);
    // Rejects other data ids, payloads too short for a whole GAME_INFO and null data, then copies
    // exactly one record.
    if (copy->dwData != kGameInfoDataId || copy->cbData < sizeof(GAME_INFO) || !copy->lpData)
        return 0;
    std::memcpy(&server_.ownGame(), copy->lpData, sizeof(GAME_INFO));
    // A record that arrives this way sets the status to Quake II.
    server_.statusCommand(STATUS_QUAKE2);
    return 1;
}

LRESULT MainWindow::onNcPaint(WPARAM, LPARAM)
{
    DW_PaintNC(window_);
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

LRESULT MainWindow::onTimer(WPARAM id, LPARAM)
{
    switch (id) {
    case TIMER_APPLY_DOCK:
        // The timer is killed first so that it fires only once. The posted hide and show run
        // onShowWindow twice: the first saves dockState_ and undocks, and the second docks again
        // at the saved edge.
        KillTimer(window_, TIMER_APPLY_DOCK);
        PostMessageA(window_, WM_SHOWWINDOW, FALSE, 0);
        PostMessageA(window_, WM_SHOWWINDOW, TRUE, 0);
        break;
    case TIMER_BALLOON:
        onBalloonTimer();
        break;
    case TIMER_AD:
        onAdTimer();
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
    case TIMER_GAME_WATCH:
        onGameWatchTimer();
        break;
    case TIMER_SCROLL_REPEAT:
        scrollStep();
        break;
    default:
        break;
    }
    return 0;
}

void MainWindow::onGameWatchTimer()
{
    const unsigned status = server_.status();
    // Does nothing until a watched game's settle time has passed. After that, once the game's
    // window is gone, the status returns to available and the whole window repaints.
    if (!GameWatchDue(status, server_.launchTick(), GetTickCount()) || WatchedGameRunning(status))
        return;
    server_.statusCommand(ServerClient::COMMAND_AVAILABLE);
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT MainWindow::onLeftDoubleClick(WPARAM, LPARAM)
{
    DU_RClick();
    DU_UserEvent();
    return 0;
}

LRESULT MainWindow::onPaletteChanged(WPARAM changer, LPARAM)
{
    if (reinterpret_cast<HWND>(changer) != window_)
        painter_.realise(window_);
    return 0;
}

LRESULT MainWindow::onDestroy(WPARAM, LPARAM)
{
    rememberRect();
    return 0;
}

LRESULT MainWindow::onShowBox(WPARAM text, LPARAM title)
{
    MessageBoxA(GetActiveWindow(), reinterpret_cast<const char*>(text), reinterpret_cast<const char*>(title), MB_OK);
    return 0;
}

// Posted by the server connection, so windows open from the message loop
// and never inside socket dispatch. The compose window that waits for the
// answer tells the user; a refusal nobody waits for is shown here.
LRESULT MainWindow::onRelayAnswer(WPARAM, LPARAM posted)
{
    // Takes ownership of the posted object, so it is deleted on every return path, including the
    // early one.
    std::unique_ptr<RelayAnswer> answer(reinterpret_cast<RelayAnswer*>(posted));
    if (!answer)
        return 0;
    // The note appears only when DM_RelayAnswer returns false and the answer was a refusal.
    if (!DM_RelayAnswer(answer->addressee, answer->accepted, answer->reason.c_str()) && !answer->accepted)
        DW_Info("(NUV) Message Not Delivered", answer->reason.c_str(), DR_Icon("Del"));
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

LRESULT MainWindow::onGetStatus(WPARAM, LPARAM)
{
    return server_.status();
}

LRESULT MainWindow::onGetOwnNumber(WPARAM, LPARAM)
{
    return server_.ownNumber();
}

LRESULT MainWindow::onGetServerSocket(WPARAM, LPARAM)
{
    return server_.connectedSocket();
}

LRESULT MainWindow::onSendNote(WPARAM, LPARAM)
{
    server_.sendNote();
    return 0;
}

LRESULT MainWindow::onGetOwnGame(WPARAM, LPARAM)
{
    GAME_INFO& game = server_.ownGame();
    if (server_.status() == STATUS_SUBSPACE)
        RefreshSubspaceData(game);
    // Returns the record's address only when it holds a zone name; otherwise it returns 0. The
    // address points into server_.
    return game.serverName[0] ? reinterpret_cast<LRESULT>(&game) : 0;
}

LRESULT MainWindow::onSocketEvent(WPARAM socket, LPARAM event)
{
    server_.onSocketEvent(socket, event);
    return 0;
}
