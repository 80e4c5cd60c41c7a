/*
 * Each HotSpot keeps its layout rectangle and, if it is anchored to the bottom bitmap, shifts that
 * rectangle by the client height on every update. HotSpots builds its spots from a fixed table and
 * feeds each mouse point to all of them. It repaints only the rectangles whose hover or press flag
 * changed. The table order decides which spot active and firstHovered return when several qualify.
 */
#include "HotSpot.h"

#include "CommandIds.h"

HotSpot::HotSpot(RECT rect, int bottomOffset, unsigned command)
    : rect_(rect), effective_(rect), bottomOffset_(bottomOffset), command_(command)
{
}

bool HotSpot::update(POINT point, bool leftButtonDown, int clientHeight)
{
    effective_ = rect_;
    // The shift is clientHeight minus bottomOffset. With a bottom offset of 48 in a client 400
    // high, a top of 29 moves to 29 + 352 = 381.
    if (bottomOffset_) {
        effective_.top += clientHeight - bottomOffset_;
        effective_.bottom += clientHeight - bottomOffset_;
    }
    // With the button down, the hover flag is dropped and the press flag follows the point; with
    // the button up it is the reverse. A hovered spot therefore reports a change as soon as the
    // button goes down, even if the point stays inside.
    bool& cleared = leftButtonDown ? hovered_ : pressed_;
    bool& tracked = leftButtonDown ? pressed_ : hovered_;
    bool changed = cleared;
    cleared = false;
    // All four edges count as inside, so the right and bottom edges are inclusive.
    const bool inside = point.x >= effective_.left && point.x <= effective_.right && point.y >= effective_.top &&
                        point.y <= effective_.bottom;
    changed = changed || tracked != inside;
    tracked = inside;
    return changed;
}

void HotSpots::create(HWND window, int bottomHeight)
{
    window_ = window;
    const struct {
        RECT rect;
        bool fromBottom;
        unsigned command;
    } table[] = {
        {{12, 29, 63, 48}, true, CMD_MAIN_MENU},
        {{167, 0, 186, 15}, true, CMD_SCROLL_DOWN},
        {{70, 29, 187, 48}, true, CMD_STATUS_MENU},
        {{12, 0, 165, 18}, true, CMD_ADD_NEW_USERS},
        {{173, 6, 189, 21}, false, CMD_EXIT},
        {{151, 6, 168, 21}, false, CMD_HIDE},
        {{167, 126, 186, 141}, false, CMD_SCROLL_UP},
        {{12, 89, 34, 111}, false, CMD_GAME_MENU},
        {{164, 89, 186, 111}, false, CMD_SYSTEM_EVENTS},
        {{36, 89, 58, 111}, false, CMD_VIEW_MENU},
        {{11, 29, 188, 78}, false, CMD_AD},
    };
    // Clearing first makes a repeated call rebuild the list instead of appending duplicates.
    spots_.clear();
    for (const auto& entry : table)
        spots_.emplace_back(entry.rect, entry.fromBottom ? bottomHeight : 0, entry.command);
}

void HotSpots::update(POINT point, bool leftButtonDown)
{
    RECT client;
    GetClientRect(window_, &client);
    for (HotSpot& spot : spots_) {
        // client.bottom is the client height because GetClientRect's rectangle starts at 0,0.
        if (spot.update(point, leftButtonDown, client.bottom))
            InvalidateRect(window_, &spot.effectiveRect(), FALSE);
    }
}

const HotSpot* HotSpots::active() const
{
    for (const HotSpot& spot : spots_) {
        if (spot.pressed() || spot.hovered())
            return &spot;
    }
    return nullptr;
}

const HotSpot* HotSpots::firstHovered() const
{
    for (const HotSpot& spot : spots_) {
        if (spot.hovered())
            return &spot;
    }
    return nullptr;
}
