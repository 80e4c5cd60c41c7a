// The controller of the main window: owns what the window shows and
// carries out what arrives at its procedure.
#pragma once

#include <windows.h>

#include <memory>

#include "AdPanel.h"
#include "DockBar.h"
#include "HotSpot.h"
#include "ServerClient.h"
#include "SkinPainter.h"
#include "TrayIcon.h"

class MainWindow {
public:
    enum Timer : UINT_PTR {
        TIMER_APPLY_DOCK = 30,
        TIMER_BALLOON = 10,
        TIMER_AD = 20,
        TIMER_BLINK = 60,
        TIMER_GAME_WATCH = 70,
        TIMER_SCROLL_REPEAT = 80,
    };

    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The saved dock edge, applied once the window exists.
    void setDockState(int edge) { dockState_ = edge; }
    int dockState() const { return dockState_; }
    // The procedure hands over the window with its first message.
    void attach(HWND window)
    {
        if (!window_)
            window_ = window;
    }
    void initialise(HWND window);
    // The hot spots and the ad panel, which need the window.
    void createParts();
    ServerClient& server() { return server_; }
    SkinPainter& painter() { return painter_; }

    // The place to save at shutdown; still known after the window is gone.
    RECT lastRect() const { return lastRect_; }
    void rememberRect();

    // Message handlers, called from the main window procedure.
    LRESULT onSize(WPARAM, LPARAM);
    LRESULT onActivate(WPARAM, LPARAM);
    LRESULT onQueryNewPalette(WPARAM, LPARAM);
    LRESULT onSetFocus(WPARAM, LPARAM);
    LRESULT onKillFocus(WPARAM, LPARAM);
    LRESULT onPaint(WPARAM, LPARAM);
    LRESULT onClose(WPARAM, LPARAM);
    LRESULT onEraseBackground(WPARAM, LPARAM);
    LRESULT onShowWindow(WPARAM, LPARAM);
    LRESULT onGetMinMaxInfo(WPARAM, LPARAM);
    LRESULT onCopyData(WPARAM, LPARAM);
    LRESULT onNcPaint(WPARAM, LPARAM);
    LRESULT onNcMouseMove(WPARAM, LPARAM);
    LRESULT onKeyDown(WPARAM, LPARAM);
    LRESULT onCommand(WPARAM, LPARAM);
    LRESULT onTimer(WPARAM, LPARAM);
    LRESULT onMouseMove(WPARAM, LPARAM);
    LRESULT onButtonDown(WPARAM, LPARAM);
    LRESULT onLeftButtonUp(WPARAM, LPARAM);
    LRESULT onCaptureChanged(WPARAM, LPARAM);
    LRESULT onLeftDoubleClick(WPARAM, LPARAM);
    LRESULT onRightButtonUp(WPARAM, LPARAM);
    LRESULT onPaletteChanged(WPARAM, LPARAM);
    LRESULT onDestroy(WPARAM, LPARAM);
    LRESULT onTray(WPARAM, LPARAM);
    LRESULT onShowBox(WPARAM, LPARAM);
    LRESULT onRelayAnswer(WPARAM, LPARAM);
    LRESULT onInvalidateStatus(WPARAM, LPARAM);
    LRESULT onConnectResult(WPARAM, LPARAM);
    LRESULT onGetStatus(WPARAM, LPARAM);
    LRESULT onGetOwnNumber(WPARAM, LPARAM);
    LRESULT onGetServerSocket(WPARAM, LPARAM);
    LRESULT onSendNote(WPARAM, LPARAM);
    LRESULT onGetOwnGame(WPARAM, LPARAM);
    LRESULT onSocketEvent(WPARAM, LPARAM);
    LRESULT onMeasureItem(WPARAM, LPARAM);
    LRESULT onDrawItem(WPARAM, LPARAM);
    LRESULT onLaunchGame(WPARAM, LPARAM);

private:
    void hoverUpdate(int x, int y);
    void beginScroll();
    void scrollStep();
    // Ends a scroll or a drag: the press was let go or the capture lost.
    void endHeld();
    void clickSpot(const HotSpot& spot);
    void openContactMenu(POINT at);
    void onBalloonTimer();
    void onGameWatchTimer();
    void showBalloon();
    void onAdTimer();

    // What the frame shows of the areas that change between paints, to
    // find the areas a paint composes again.
    struct FrameLook {
        bool focused = false;
        long ownNumber = 0;
        unsigned status = 0;
        RECT statusBox = {};
        unsigned ad = 0;  // the ad panel's count of ads shown
        RECT adArea = {};
        RECT hoverFrame = {};  // empty: no spot framed
        bool pressed = false;
    };
    FrameLook currentLook() const;
    void addChangedParts(HRGN stale, const FrameLook& now) const;
    void compose(HDC frame);
    void paintOwnNumber(HDC dc);
    void paintAddUsersBar(HDC dc);
    void paintStatus(HDC dc);
    void paintButtons(HDC dc);
    void paintHoverFrame(HDC dc);
    void askQuit();
    void openNewMessage();
    void runCommand(unsigned command, const RECT* spot);
    void runGameCommand(unsigned command);
    void scanQuake2();
    void openMainMenu(POINT at);
    void applyEdge(int edge);
    void beginDrag(POINT pressedAt);
    void dragTo(POINT cursor);
    void endDrag();
    void undock();
    void rememberFreeHeight();
    void closeBalloon();
    void onFocusChange(bool focused);
    int clientHeight() const;
    RECT fromBottom(RECT rect) const;
    RECT statusRect() const;
    RECT listRect() const;

    HWND window_ = nullptr;
    SkinPainter painter_;
    HotSpots spots_;
    std::unique_ptr<AdPanel> ads_;
    std::unique_ptr<DockBar> dockBar_;
    bool focused_ = false;
    DWORD lastMouseTick_ = 0;
    HWND balloon_ = nullptr;
    bool balloonShown_ = false;
    TrayIcon tray_;
    ServerClient server_;
    int dockState_ = DockBar::NONE;
    int hiddenDockState_ = DockBar::NONE;
    int freeHeight_ = 400;
    POINT lastMouse_ = {-1, -1};
    // A left press followed with the mouse captured until it is let go:
    // the list scrolling on a scroll spot, or the window being dragged.
    enum class Held { NOTHING, SCROLL, DRAG };
    Held held_ = Held::NOTHING;
    struct Drag {
        RECT work;
        int width;
        POINT grab;  // the pressed point, from the window's top left corner
        int edge;    // where the window is docked if let go now
    } drag_ = {};
    RECT lastRect_ = {};
    FrameLook shown_;
};

// Program-wide flag: a popup menu or a window drag is in progress.
extern bool g_menuOrDragActive;
