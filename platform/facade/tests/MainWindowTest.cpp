// The main window: class, style, placement from saved values, and its
// messages reaching the program's procedure.
#include <windows.h>

#include <gtest/gtest.h>

#include "FacadeTesting.h"
#include "facade.h"

namespace {

// A private message whose reply of 77 proves that messages reach MainProcedure.
const UINT kPing = WM_APP + 7;
// Reset before use, since the flag stays set between tests.
bool sawCreate = false;

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        sawCreate = true;
    if (message == kPing)
        return 77;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateMain(int x, int y, int width, int height)
{
    // Every test uses the same class name; DW_CreateMain accepts the class being registered again.
    return DW_CreateMain("NUVTestMain", MainProcedure, x, y, width, height, GetModuleHandleA(nullptr));
}

TEST(DW_CreateMain, RegistersClassAndRoutesToProcedure)
{
    sawCreate = false;
    OwnedWindow main(CreateMain(100, 50, 199, 300));
    ASSERT_TRUE(main.Get());
    EXPECT_EQ("NUVTestMain", ClassOf(main.Get()));
    EXPECT_TRUE(sawCreate);
    EXPECT_EQ(77, SendMessageA(main.Get(), kPing, 0, 0));
    // DW_CreateMain does not pass WS_VISIBLE.
    EXPECT_FALSE(IsWindowVisible(main.Get())) << "showing is the caller's job";

    EXPECT_TRUE(GetClassLongA(main.Get(), GCL_STYLE) & CS_DBLCLKS);
    const DWORD style = GetWindowLongA(main.Get(), GWL_STYLE);
    for (DWORD bit : {DWORD{WS_POPUP}, DWORD{WS_THICKFRAME}, DWORD{WS_SYSMENU}, DWORD{WS_MINIMIZEBOX}})
        EXPECT_EQ(bit, style & bit) << std::hex << bit;
    // No caption: the window is borderless apart from its sizing frame.
    EXPECT_EQ(0u, style & WS_CAPTION);
}

TEST(DW_CreateMain, PlacesBySavedValues)
{
    // Only x and y both -1 mean never placed, so a lone -1 is a real position; a box at -4, -4 is
    // mostly visible and stays; a height of -1 or 0 becomes 400.
    struct {
        const char* name;
        int x, y, height;
        LONG left, top, expectedHeight;
    } cases[] = {
        {"as saved", 100, 50, 300, 100, 50, 300},     {"docked left, off the edge", -4, -4, 500, -4, -4, 500},
        {"only x unsaved", -1, 20, 300, -1, 20, 300}, {"height unsaved", 60, 70, -1, 60, 70, 400},
        {"height zero", 60, 70, 0, 60, 70, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedWindow main(CreateMain(c.x, c.y, 199, c.height));
        RECT bounds = BoundsOf(main.Get());
        EXPECT_EQ(c.left, bounds.left);
        EXPECT_EQ(c.top, bounds.top);
        EXPECT_EQ(199, bounds.right - bounds.left);
        EXPECT_EQ(c.expectedHeight, bounds.bottom - bounds.top);
    }
}

// A place saved while minimised, or on a screen since removed.
TEST(DW_CreateMain, PlaceOffTheScreenIsBroughtOntoTheWorkArea)
{
    const RECT area = TestWorkArea();
    // -32000 is where Windows puts minimised windows; the other two places are well past the
    // bottom-right corner and half a window past the left edge.
    const POINT places[] = {{-32000, -32000}, {area.right + 500, area.bottom + 500}, {area.left - 150, 10}};
    for (POINT place : places) {
        OwnedWindow main(CreateMain(place.x, place.y, 199, 300));
        RECT bounds = BoundsOf(main.Get());
        EXPECT_GE(bounds.left, area.left) << place.x;
        EXPECT_GE(bounds.top, area.top) << place.y;
        EXPECT_LE(bounds.right, area.right) << place.x;
        EXPECT_LE(bounds.bottom, area.bottom) << place.y;
        // The window is moved, never resized.
        EXPECT_EQ(300, bounds.bottom - bounds.top);
    }
}

TEST(DW_CreateMain, NeverPlacedIsCentredWithDefaultHeight)
{
    OwnedWindow main(CreateMain(-1, -1, 199, -1));
    RECT bounds = BoundsOf(main.Get());
    RECT area = TestWorkArea();
    EXPECT_EQ(400, bounds.bottom - bounds.top);
    // Centred to within 1 pixel on each axis, since the halving rounds down.
    EXPECT_NEAR(bounds.left - area.left, area.right - bounds.right, 1);
    EXPECT_NEAR(bounds.top - area.top, area.bottom - bounds.bottom, 1);
}

}  // namespace
