// Centring and the rounded shape.
#include <windows.h>

#include <gtest/gtest.h>

#include "FacadeTesting.h"
#include "facade.h"

namespace {

TEST(DW_Center, CentresOnWorkArea)
{
    // Odd sizes such as 199 by 401 cannot split the spare room evenly, so the margins are compared
    // within one pixel rather than exactly.
    for (SIZE size : {SIZE{300, 200}, SIZE{199, 401}, SIZE{640, 480}}) {
        OwnedWindow window(MakePopup(size.cx, size.cy));
        DW_Center(window.Get(), true);
        RECT bounds = BoundsOf(window.Get());
        RECT area = TestWorkArea();
        EXPECT_EQ(size.cx, bounds.right - bounds.left) << "size must not change";
        EXPECT_NEAR(bounds.left - area.left, area.right - bounds.right, 1);
        EXPECT_NEAR(bounds.top - area.top, area.bottom - bounds.bottom, 1);
    }
}

// The shape must follow the window's current size, with its corners cut.
TEST(DW_ReRound, ShapeMatchesCurrentSize)
{
    // The window is resized before each pass, so DW_ReRound must read the size at call time rather
    // than keep the shape of an earlier size.
    OwnedWindow window(MakePopup(300, 200));
    for (SIZE size : {SIZE{300, 200}, SIZE{420, 260}}) {
        SetWindowPos(window.Get(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        DW_ReRound(window.Get());
        // GetWindowRgn copies the shape into an existing region, so an empty one is made to
        // receive it and deleted at the end of each pass.
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(ERROR, GetWindowRgn(window.Get(), shape));
        RECT box;
        GetRgnBox(shape, &box);
        EXPECT_EQ(0, box.left);
        EXPECT_EQ(0, box.top);
        EXPECT_EQ(size.cx, box.right);
        EXPECT_EQ(size.cy, box.bottom);
        // Point (0,0) lies inside the bounding box but outside a cut corner, so finding it outside
        // the region shows the corners were rounded.
        EXPECT_FALSE(PtInRegion(shape, 0, 0)) << "corner not rounded";
        EXPECT_TRUE(PtInRegion(shape, size.cx / 2, size.cy / 2));
        DeleteObject(shape);
    }
}

}  // namespace
