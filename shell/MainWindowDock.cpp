// The main window's place: dragging, docking to a screen edge as a desktop
// toolbar, undocking, hiding and showing, and the size limits.
#include "DockPlacement.h"
#include "MainWindow.h"
#include "Program.h"
#include "SettingsFile.h"
#include "facade.h"

namespace {

constexpr int kWindowWidth = 198;
constexpr int kMinTrackHeight = 220;

RECT WorkArea()
{
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

void Place(HWND window, const WindowPlace& place)
{
    MoveWindow(window, place.x, place.y, place.width, place.height, TRUE);
}

}  // namespace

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
    const int width = 2 * GetSystemMetrics(SM_CXFRAME) + kWindowWidth;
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

// The height the window has when free, kept while it is docked so that
// undocking gives it back.
void MainWindow::rememberFreeHeight()
{
    RECT rect;
    GetWindowRect(window_, &rect);
    if (rect.bottom - rect.top != DockedHeight(WorkArea()))
        freeHeight_ = rect.bottom - rect.top;
}

// For the undock command: the window gets back its free height in the
// middle of the screen.
void MainWindow::undock()
{
    rememberFreeHeight();
    RECT rect;
    GetWindowRect(window_, &rect);
    SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, freeHeight_, SWP_NOMOVE | SWP_NOZORDER);
    DW_Center(window_, true);
}

// From a left press on a free part of the window until it is let go, the
// window follows the cursor, docking when the cursor comes near a work area
// edge. The point pressed (client coordinates) stays under the cursor: by
// the time the press is handled the cursor may have moved on.
void MainWindow::beginDrag(POINT pressedAt)
{
    rememberFreeHeight();
    RECT rect;
    GetWindowRect(window_, &rect);
    drag_.work = WorkArea();
    drag_.width = rect.right - rect.left;
    drag_.grab = {pressedAt.x + GetSystemMetrics(SM_CXFRAME) - 1, pressedAt.y + GetSystemMetrics(SM_CYFRAME) - 1};
    drag_.edge = dockState_;
    held_ = Held::DRAG;
    g_menuOrDragActive = true;
    SetCapture(window_);
    POINT cursor;
    GetCursorPos(&cursor);
    dragTo(cursor);
}

void MainWindow::dragTo(POINT cursor)
{
    const WindowPlace place = DragPlace(cursor, drag_.work, drag_.width, dockState_, freeHeight_, drag_.grab);
    Place(window_, place);
    drag_.edge = place.edge;
}

void MainWindow::endDrag()
{
    g_menuOrDragActive = false;
    applyEdge(drag_.edge);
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
    rememberFreeHeight();
    dockBar_.reset();
    dockBar_ = std::make_unique<DockBar>(window_, static_cast<DockBar::Edge>(edge));
    Program::settings().writeInt("Window", "Dock", edge);
    RECT rect;
    GetWindowRect(window_, &rect);
    Place(window_, DockedPlace(edge, WorkArea(), rect.right - rect.left));
    dockState_ = edge;
    dockBar_->claim();
}
