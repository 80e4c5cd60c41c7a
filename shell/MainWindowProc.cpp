/*
 * Sends the main window's messages to the one `MainWindow` set by `SetMainWindowController`, by
 * looking the message up in a fixed table. Until a controller is set, or after it is set to null,
 * every message goes straight to `DefWindowProcA`. A matching row calls its member handler. When
 * `thenDefault` is false, the handler's result is returned. When it is true, that result is
 * dropped and `DefWindowProcA`'s result is returned instead. Messages with no row also get only
 * the default handling.
 */
#include "MainWindowProc.h"

#include "MainWindow.h"
#include "MainWindowMessages.h"

namespace {

// One controller is shared by every window that uses this procedure.
MainWindow* g_controller = nullptr;

using Handler = LRESULT (MainWindow::*)(WPARAM, LPARAM);

// Binds one message to the member function that handles it.
struct Route {
    UINT message;
    Handler handle;
    bool thenDefault;  // the default handling runs after the handler
};

// Searched top to bottom, and the first matching row wins; both button-down messages share
// `onButtonDown`.
constexpr Route kRoutes[] = {
    {WM_SIZE, &MainWindow::onSize, true},
    // Activation goes on to the default handling too, which gives the
    // window the keyboard focus that Escape and F5 need.
    {WM_ACTIVATE, &MainWindow::onActivate, true},
    {WM_QUERYNEWPALETTE, &MainWindow::onQueryNewPalette, false},
    {WM_SETFOCUS, &MainWindow::onSetFocus, true},
    {WM_KILLFOCUS, &MainWindow::onKillFocus, true},
    {WM_PAINT, &MainWindow::onPaint, false},
    {WM_CLOSE, &MainWindow::onClose, true},
    {WM_ERASEBKGND, &MainWindow::onEraseBackground, false},
    {WM_SHOWWINDOW, &MainWindow::onShowWindow, true},
    {WM_GETMINMAXINFO, &MainWindow::onGetMinMaxInfo, false},
    {WM_MEASUREITEM, &MainWindow::onMeasureItem, false},
    {WM_DRAWITEM, &MainWindow::onDrawItem, false},
    {WM_COPYDATA, &MainWindow::onCopyData, false},
    {WM_NCPAINT, &MainWindow::onNcPaint, false},
    {WM_NCMOUSEMOVE, &MainWindow::onNcMouseMove, true},
    {WM_KEYDOWN, &MainWindow::onKeyDown, false},
    {WM_COMMAND, &MainWindow::onCommand, false},
    {WM_TIMER, &MainWindow::onTimer, false},
    {WM_MOUSEMOVE, &MainWindow::onMouseMove, false},
    {WM_LBUTTONDOWN, &MainWindow::onButtonDown, false},
    {WM_RBUTTONDOWN, &MainWindow::onButtonDown, false},
    {WM_LBUTTONUP, &MainWindow::onLeftButtonUp, false},
    {WM_CAPTURECHANGED, &MainWindow::onCaptureChanged, false},
    {WM_LBUTTONDBLCLK, &MainWindow::onLeftDoubleClick, true},
    {WM_RBUTTONUP, &MainWindow::onRightButtonUp, false},
    {WM_PALETTECHANGED, &MainWindow::onPaletteChanged, true},
    {WM_DESTROY, &MainWindow::onDestroy, true},
    {WM_NUV_TRAY, &MainWindow::onTray, false},
    {WM_NUV_SHOW_BOX, &MainWindow::onShowBox, true},
    {WM_NUV_INVALIDATE_STATUS, &MainWindow::onInvalidateStatus, true},
    {WM_NUV_CONNECT_RESULT, &MainWindow::onConnectResult, false},
    {WM_NUV_GET_STATUS, &MainWindow::onGetStatus, false},
    {WM_NUV_GET_OWN_NUMBER, &MainWindow::onGetOwnNumber, false},
    {WM_NUV_GET_SERVER_SOCKET, &MainWindow::onGetServerSocket, false},
    {WM_NUV_SEND_NOTE, &MainWindow::onSendNote, true},
    {WM_NUV_LAUNCH_GAME, &MainWindow::onLaunchGame, false},
    {WM_NUV_GET_OWN_GAME, &MainWindow::onGetOwnGame, false},
    {WM_NUV_SOCKET_EVENT, &MainWindow::onSocketEvent, true},
    {WM_NUV_RELAY_ANSWER, &MainWindow::onRelayAnswer, false},
};

}  // namespace

void SetMainWindowController(MainWindow* controller)
{
    g_controller = controller;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_controller) {
        // Called on every message, before any handler runs, so the controller is handed the
        // window's handle whatever the message is.
        g_controller->attach(window);
        for (const Route& route : kRoutes) {
            if (route.message != message)
                continue;
            LRESULT result = (g_controller->*route.handle)(wParam, lParam);
            if (!route.thenDefault)
                return result;
            // Leaves the loop, so the handler's result is discarded and the default handling's is
            // returned.
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
