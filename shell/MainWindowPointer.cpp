// The main window under the mouse: hot spot hover and press, clicks, the
// scroll buttons, focus changes and the tooltip balloons.
#include <windowsx.h>

#include "CommandIds.h"
#include "MainLayout.h"
#include "MainWindow.h"
#include "Program.h"
#include "codes.h"
#include "facade.h"
#include "roster.h"

namespace {

// Tooltips wait for the mouse to rest this long.
constexpr DWORD kBalloonRestMs = 501;
constexpr DWORD kRecentMoveMs = 500;

bool LeftButtonDown()
{
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}
bool AnyButtonDown()
{
    return LeftButtonDown() || (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0;
}

}  // namespace

LRESULT MainWindow::onSetFocus(WPARAM, LPARAM)
{
    onFocusChange(true);
    return 0;
}

LRESULT MainWindow::onKillFocus(WPARAM, LPARAM)
{
    onFocusChange(false);
    return 0;
}

void MainWindow::onFocusChange(bool focused)
{
    focused_ = focused;
    hoverUpdate(0, 0);
    const RECT number = MainLayout::kOwnNumber, status = statusRect();
    InvalidateRect(window_, &number, FALSE);
    InvalidateRect(window_, &status, FALSE);
}

LRESULT MainWindow::onMouseMove(WPARAM, LPARAM position)
{
    if (held_ == Held::DRAG) {
        // The window moves under the cursor, so the client point says
        // nothing: the cursor's place on the screen does.
        POINT cursor;
        GetCursorPos(&cursor);
        dragTo(cursor);
        return 0;
    }
    POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    if (point.x == lastMouse_.x && point.y == lastMouse_.y)
        return 0;
    lastMouse_ = point;
    hoverUpdate(point.x, point.y);
    return 0;
}

LRESULT MainWindow::onNcMouseMove(WPARAM, LPARAM)
{
    hoverUpdate(0, 0);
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
    spots_.update({x, y}, LeftButtonDown());
    DU_Hilight(x, y, listRect());
}

// A left press on a scroll spot scrolls, elsewhere it drags the window; the
// mouse is captured until the button is let go. A press with the other
// button held too starts neither.
LRESULT MainWindow::onButtonDown(WPARAM keys, LPARAM point)
{
    SetFocus(window_);
    hoverUpdate(0, 0);
    if (held_ != Held::NOTHING || !(keys & MK_LBUTTON) || (keys & MK_RBUTTON))
        return 0;
    if (spots_.active())
        beginScroll();
    else
        beginDrag({GET_X_LPARAM(point), GET_Y_LPARAM(point)});
    return 0;
}

// The list scrolls a row at once and then a row a tick for as long as the
// button stays down on a scroll spot; the window keeps painting meanwhile.
void MainWindow::beginScroll()
{
    held_ = Held::SCROLL;
    SetCapture(window_);
    scrollStep();
    SetTimer(window_, TIMER_SCROLL_REPEAT, USER_TIMER_MINIMUM, nullptr);
}

void MainWindow::scrollStep()
{
    for (const HotSpot& spot : spots_.spots()) {
        if (spot.pressed() && spot.command() == CMD_SCROLL_UP)
            DU_Up();
        else if (spot.pressed() && spot.command() == CMD_SCROLL_DOWN)
            DU_Down();
    }
}

void MainWindow::endHeld()
{
    const Held was = held_;
    // Cleared first: letting the capture go comes back as WM_CAPTURECHANGED.
    held_ = Held::NOTHING;
    if (was == Held::NOTHING)
        return;
    if (GetCapture() == window_)
        ReleaseCapture();
    if (was == Held::SCROLL)
        KillTimer(window_, TIMER_SCROLL_REPEAT);
    else
        endDrag();
}

LRESULT MainWindow::onCaptureChanged(WPARAM, LPARAM)
{
    endHeld();
    return 0;
}

LRESULT MainWindow::onLeftButtonUp(WPARAM, LPARAM)
{
    endHeld();
    if (const HotSpot* spot = spots_.active())
        clickSpot(*spot);
    hoverUpdate(0, 0);
    return 0;
}

void MainWindow::clickSpot(const HotSpot& spot)
{
    switch (spot.command()) {
    case CMD_AD:
        if (ads_)
            ads_->click();
        break;
    case CMD_HIDE:
        ShowWindow(window_, SW_HIDE);
        break;
    case CMD_EXIT:
        PostQuitMessage(0);
        break;
    default: {
        // The menus open at the spot; a copy stays put while they track.
        RECT where = spot.effectiveRect();
        SendMessageA(window_, WM_COMMAND, spot.command(), reinterpret_cast<LPARAM>(&where));
        break;
    }
    }
}

LRESULT MainWindow::onRightButtonUp(WPARAM, LPARAM position)
{
    if (DU_RClick())
        openContactMenu({static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))});
    hoverUpdate(0, 0);
    return 0;
}

void MainWindow::closeBalloon()
{
    if (balloon_) {
        DestroyWindow(balloon_);
        balloon_ = nullptr;
    }
}

void MainWindow::onBalloonTimer()
{
    if (focused_ && GetFocus() != window_)
        onFocusChange(false);
    POINT cursor;
    GetCursorPos(&cursor);
    RECT rect;
    GetWindowRect(window_, &rect);
    const DWORD sinceActivity = GetTickCount() - lastMouseTick_;
    if (AnyButtonDown() || !PtInRect(&rect, cursor)) {
        lastMouseTick_ = GetTickCount();
        closeBalloon();
    } else if (balloonShown_ && sinceActivity < kRecentMoveMs) {
        closeBalloon();
        balloonShown_ = false;
    } else if (!balloonShown_ && focused_ && IsWindowVisible(window_) && !g_menuOrDragActive &&
               sinceActivity >= kBalloonRestMs) {
        showBalloon();
    }
}

void MainWindow::showBalloon()
{
    balloonShown_ = true;
    const HotSpot* spot = spots_.firstHovered();
    if (!spot) {
        balloon_ = static_cast<HWND>(DU_Balloon());
    } else if (spot->command() == CMD_AD) {
        if (ads_)
            balloon_ = DW_ShowBalloon(ads_->balloonText());
    } else {
        char tip[256];
        if (LoadStringA(Program::instance(), spot->command(), tip, sizeof tip) > 0)
            balloon_ = DW_ShowBalloon(tip);
    }
}

void MainWindow::onAdTimer()
{
    hoverUpdate(0, 0);
    if (ads_ && server_.status() < STATUS_QUAKE2)
        ads_->showNext();
}
