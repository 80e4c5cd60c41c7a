// Docking the real main window under Wine: the docked place and height, the
// size limits while docked, and undocking back to the free height.
#include <gtest/gtest.h>

#include <windows.h>

#include "DockPlacement.h"
#include "MainWindowRig.h"

namespace {

// The WM_COMMAND ids for dock left, dock right and undock. Per the tests, they leave dock states
// 10, 20 and 0.
constexpr unsigned kDockLeft = 19, kDockRight = 20, kUndock = 21;

RECT WorkArea()
{
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

class DockedWindow : public MainWindowRig {
protected:
    // Each test opens the main window at the free height of 300.
    void SetUp() override { open(kFreeHeight); }

    RECT rect() const
    {
        RECT place;
        GetWindowRect(window_, &place);
        return place;
    }
    // SendMessageA returns only after the window has handled the command, so the new place can be
    // read right away.
    void command(unsigned id) { SendMessageA(window_, WM_COMMAND, id, 0); }

    static constexpr int kFreeHeight = 300;
};

}  // namespace

TEST_F(DockedWindow, DockLeftCoversTheWorkAreaHeight)
{
    const RECT work = WorkArea();
    command(kDockLeft);
    const RECT place = rect();
    // Docked left, the window overhangs the left and top edges by 4 and reaches the work-area
    // bottom: a work area from 0 to 740 gives top −4 and height 744.
    EXPECT_EQ(place.left, work.left - 4);
    EXPECT_EQ(place.top, work.top - 4);
    EXPECT_EQ(place.bottom - place.top, work.bottom - work.top + 4);
    EXPECT_EQ(controller_->dockState(), 10);
    EXPECT_EQ(settings_->readInt("Window", "Dock"), 10);
}

TEST_F(DockedWindow, DockRightOverlapsTheRightEdge)
{
    const RECT work = WorkArea();
    const int width = rect().right - rect().left;
    command(kDockRight);
    // Docked right, 5 pixels hang past the right edge: width 206 on a 1024-wide area gives left
    // 823.
    EXPECT_EQ(rect().left, work.right - width + 5);
    EXPECT_EQ(rect().top, work.top - 4);
    EXPECT_EQ(settings_->readInt("Window", "Dock"), 20);
}

TEST_F(DockedWindow, HeightIsFixedWhileDocked)
{
    MINMAXINFO limits = {};
    SendMessageA(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The width is fixed at 198 pixels plus a frame border on each side. The undocked minimum
    // height is 220.
    const int width = 2 * GetSystemMetrics(SM_CXFRAME) + 198;
    EXPECT_EQ(limits.ptMinTrackSize.x, width);
    EXPECT_EQ(limits.ptMaxTrackSize.x, width);
    EXPECT_EQ(limits.ptMinTrackSize.y, 220);

    command(kDockLeft);
    const int docked = rect().bottom - rect().top;
    limits = {};
    SendMessageA(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.y, docked);
    EXPECT_EQ(limits.ptMaxTrackSize.y, docked);
    // Growing the docked window by 100 is held back by those limits, so its height stays the same.
    SetWindowPos(window_, nullptr, 0, 0, 199, docked + 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(rect().bottom - rect().top, docked);
}

TEST_F(DockedWindow, UndockRestoresTheFreeHeightCentred)
{
    command(kDockLeft);
    command(kUndock);
    const RECT work = WorkArea(), place = rect();
    EXPECT_EQ(place.bottom - place.top, kFreeHeight);
    // The doubled centres are compared, so odd sizes may leave them one apart.
    EXPECT_LE(std::abs((place.left + place.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((place.top + place.bottom) - (work.top + work.bottom)), 1);
    EXPECT_EQ(controller_->dockState(), 0);
    EXPECT_EQ(settings_->readInt("Window", "Dock"), 0);
}

TEST_F(DockedWindow, HidingUndocksAndShowingDocksAgain)
{
    command(kDockRight);
    // Hiding clears the dock state, and showing again brings back the right dock, 20.
    ShowWindow(window_, SW_HIDE);
    EXPECT_EQ(controller_->dockState(), 0);
    ShowWindow(window_, SW_SHOW);
    EXPECT_EQ(controller_->dockState(), 20);
}

TEST(DragPlace, SnapsNearTheEdgesAndFollowsTheCursorElsewhere)
{
    const RECT work = {0, 0, 1024, 740};
    const POINT grab = {20, 30};
    const int width = 206, free = 350, docked = 744;
    // Snapping happens within 10 pixels of either work-area edge: x 10 and 1014 dock, while 11 and
    // 1013 follow the cursor at the free height, placed at cursor minus grab (11 − 20 = −9, 400 −
    // 30 = 370). When the dock state already matches the edge, x becomes −width on the left or
    // work.right on the right.
    const struct {
        int cursorX;
        int dockState;
        WindowPlace place;
    } cases[] = {
        {10, 0, {10, -4, -4, width, docked}},
        {10, 10, {10, -width, -4, width, docked}},
        {11, 0, {0, 11 - 20, 400 - 30, width, free}},
        {1013, 20, {0, 1013 - 20, 400 - 30, width, free}},
        {1014, 0, {20, 1024 - width + 5, -4, width, docked}},
        {1014, 20, {20, 1024, -4, width, docked}},
    };
    for (const auto& test : cases) {
        // Every case uses cursor y 400, which only the undocked places reflect.
        const WindowPlace got = DragPlace({test.cursorX, 400}, work, width, test.dockState, free, grab);
        EXPECT_EQ(got.edge, test.place.edge) << test.cursorX;
        EXPECT_EQ(got.x, test.place.x) << test.cursorX;
        EXPECT_EQ(got.y, test.place.y) << test.cursorX;
        EXPECT_EQ(got.width, test.place.width) << test.cursorX;
        EXPECT_EQ(got.height, test.place.height) << test.cursorX;
    }
}
