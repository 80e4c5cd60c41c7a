// The tooltip balloon: its text, its size, staying on screen, topmost and
// never taking the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include "FacadeTesting.h"
#include "facade.h"

namespace {

// Through FacadeTest, DW_Init registers the balloon class once for the whole suite.
class BalloonTest : public FacadeTest {};

TEST_F(BalloonTest, TopmostWithTextWithoutTakingFocus)
{
    OwnedWindow owner(MakePopup(200, 200));
    // The owner takes the focus first, so the checks below can show that the balloon took none of
    // it.
    SetForegroundWindow(owner.Get());
    SetFocus(owner.Get());
    // The text, with its ampersand, hash and newline, must come back byte for byte as the window's
    // text.
    const char text[] = "Nick & Co (NUV#: 5)\nLast Ping: 20 MS";
    OwnedWindow balloon(DW_ShowBalloon(text));
    ASSERT_TRUE(balloon.Get());
    EXPECT_EQ(text, TextOf(balloon.Get()));
    EXPECT_TRUE(IsWindowVisible(balloon.Get()));
    EXPECT_TRUE(GetWindowLongA(balloon.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(owner.Get(), GetFocus());
    EXPECT_NE(balloon.Get(), GetActiveWindow());
}

TEST_F(BalloonTest, SizedToItsLines)
{
    OwnedWindow one(DW_ShowBalloon("Exit"));
    OwnedWindow two(DW_ShowBalloon("Exit\nExit"));
    OwnedWindow wide(DW_ShowBalloon("Scroll Contact List Down"));
    auto height = [](HWND w) { return BoundsOf(w).bottom - BoundsOf(w).top; };
    auto width = [](HWND w) { return BoundsOf(w).right - BoundsOf(w).left; };
    EXPECT_GT(height(two.Get()), height(one.Get()));
    // Both lines of two are as long as one, so only the height may grow.
    EXPECT_EQ(width(two.Get()), width(one.Get()));
    EXPECT_GT(width(wide.Get()), width(one.Get()));
}

TEST_F(BalloonTest, StaysInsideWorkAreaWhereverThePointerIs)
{
    RECT area = TestWorkArea();
    // The pointer is tried at the corners and the centre; right - 1 and bottom - 1 are used
    // because those edges are exclusive.
    const POINT pointers[] = {{area.left, area.top},
                              {(area.left + area.right) / 2, (area.top + area.bottom) / 2},
                              {area.right - 1, area.bottom - 1},
                              {area.right - 1, area.top}};
    for (POINT pointer : pointers) {
        // Labels any failure with the pointer position that caused it.
        SCOPED_TRACE(std::to_string(pointer.x) + "," + std::to_string(pointer.y));
        SetCursorPos(pointer.x, pointer.y);
        OwnedWindow balloon(DW_ShowBalloon("Scroll Contact List Down\nsecond line"));
        RECT bounds = BoundsOf(balloon.Get());
        EXPECT_GE(bounds.left, area.left);
        EXPECT_GE(bounds.top, area.top);
        EXPECT_LE(bounds.right, area.right);
        EXPECT_LE(bounds.bottom, area.bottom);
    }
}

}  // namespace
