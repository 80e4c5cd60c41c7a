#include "RowPointer.h"

bool PointInBox(const Box& box, int x, int y)
{
    return box.left <= x && x <= box.right && box.top <= y && y <= box.bottom;
}

bool TrackPointer(Contact& contact, bool buttonDown, bool inside)
{
    // The flag of the other button state goes first: a press turns the glow
    // into the highlight, a release turns it back.
    bool& stale = buttonDown ? contact.hover : contact.pressedHover;
    bool& tracked = buttonDown ? contact.pressedHover : contact.hover;
    const bool changed = stale || tracked != inside;
    stale = false;
    tracked = inside;
    return changed;
}
