// Hot spots: where bottom spots end up, which flag follows the pointer, and
// that only a changed spot asks for a repaint.
#include <gtest/gtest.h>

#include <windows.h>

#include "CommandIds.h"
#include "HotSpot.h"

namespace {

// EqualRect returns a BOOL; comparing it with FALSE gives the bool the expectations compare.
bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

}  // namespace

TEST(HotSpot, BottomSpotsMoveWithTheClientHeight)
{
    // A nonzero bottom offset moves the spot down by clientHeight − bottomOffset, keeping its
    // size: top 29 with offset 48 in a 400-high client gives 400 − 48 + 29 = 381. Offset 0 leaves
    // the spot where it is.
    const struct {
        RECT rect;
        int bottomOffset;
        int clientHeight;
        RECT effective;
    } cases[] = {
        {{167, 0, 186, 15}, 48, 300, {167, 252, 186, 267}},
        {{70, 29, 187, 48}, 48, 400, {70, 381, 187, 400}},
        {{70, 29, 187, 48}, 60, 400, {70, 369, 187, 388}},
        {{173, 6, 189, 21}, 0, 400, {173, 6, 189, 21}},
    };
    for (const auto& test : cases) {
        // The last argument is the command, 1 here.
        HotSpot spot(test.rect, test.bottomOffset, 1);
        spot.update({0, 0}, false, test.clientHeight);
        EXPECT_TRUE(SameRect(spot.effectiveRect(), test.effective))
            << test.effective.top << " expected, got " << spot.effectiveRect().top;
    }
}

TEST(HotSpot, ButtonStateChoosesTheTrackedFlag)
{
    const RECT rect = {10, 10, 20, 20};
    const struct {
        POINT point;
        bool buttonDown;
        bool hovered, pressed, changed;
    } steps[] = {
        {{20, 20}, false, true, false, true},                                         // edges belong to the spot
        {{15, 15}, false, true, false, false},                                        // no change, no repaint
        {{15, 15}, true, false, true, true},                                          // press: hover gives way
        {{21, 15}, true, false, false, true},                                         // dragged off while held
        {{15, 15}, true, false, true, true},   {{15, 15}, false, true, false, true},  // release over the spot
        {{9, 15}, false, false, false, true},
    };
    // Per these steps, the right and bottom edges count as inside. Holding the button moves the
    // tracked flag from hovered to pressed, and update returns true only when either flag changed.
    HotSpot spot(rect, 0, 1);
    for (const auto& step : steps) {
        const bool changed = spot.update(step.point, step.buttonDown, 300);
        EXPECT_EQ(spot.hovered(), step.hovered) << step.point.x << "," << step.point.y;
        EXPECT_EQ(spot.pressed(), step.pressed) << step.point.x << "," << step.point.y;
        EXPECT_EQ(changed, step.changed) << step.point.x << "," << step.point.y;
    }
}

TEST(HotSpots, ElevenInCreationOrderAndOnlyChangedOnesRepaint)
{
    HWND window =
        CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 199, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    RECT client;
    GetClientRect(window, &client);
    HotSpots spots;
    spots.create(window, 48);
    const unsigned order[] = {CMD_MAIN_MENU, CMD_SCROLL_DOWN, CMD_STATUS_MENU,   CMD_ADD_NEW_USERS, CMD_EXIT, CMD_HIDE,
                              CMD_SCROLL_UP, CMD_GAME_MENU,   CMD_SYSTEM_EVENTS, CMD_VIEW_MENU,     CMD_AD};
    ASSERT_EQ(spots.spots().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(spots.spots()[i].command(), order[i]) << "spot " << i;

    // Validating first leaves only the invalidation made by update.
    ValidateRect(window, nullptr);
    spots.update({180, 10}, false);  // on Exit
    RECT dirty;
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    // Only the newly hovered spot's effective rectangle is invalidated.
    EXPECT_TRUE(SameRect(dirty, spots.spots()[4].effectiveRect()));
    ASSERT_TRUE(spots.active());
    EXPECT_EQ(spots.active()->command(), unsigned(CMD_EXIT));

    ValidateRect(window, nullptr);
    spots.update({181, 11}, false);
    EXPECT_FALSE(GetUpdateRect(window, &dirty, FALSE)) << "nothing changed, nothing to repaint";

    // The status box is a bottom spot, so its y is measured from the client bottom: 40 pixels
    // below client.bottom − 48.
    spots.update({90, client.bottom - 48 + 40}, false);  // on the status box
    EXPECT_EQ(spots.active()->command(), unsigned(CMD_STATUS_MENU));
    DestroyWindow(window);
}
