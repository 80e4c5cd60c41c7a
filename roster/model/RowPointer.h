// The pointer over the list: a row is hovered while no button is down and
// pressed while one is. Window-free.
#pragma once

#include "Contact.h"
#include "RowLook.h"

// Edges included.
bool PointInBox(const Box& box, int x, int y);

// Updates the row's `hover` and `pressedHover` for the pointer; true when
// either changed, so the row must be repainted.
bool TrackPointer(Contact& contact, bool buttonDown, bool inside);
