// Where the main window goes while it is dragged or docked, given the work
// area: pure arithmetic, so the placement rules can be checked on their own.
#pragma once

#include <windows.h>

struct WindowPlace {
    int edge;  // DockBar::Edge: 0 free, 10 left, 20 right
    int x;
    int y;
    int width;
    int height;
};

// A docked window covers the work area's height and hides its frame.
int DockedHeight(const RECT& work);
WindowPlace DockedPlace(int edge, const RECT& work, int width);

// While dragging: near the left or right work area edge the window snaps to
// that edge, elsewhere it follows the cursor by the grab offset. A window
// already docked at that edge stays where its desktop toolbar is.
WindowPlace DragPlace(POINT cursor, const RECT& work, int width, int dockState, int freeHeight, POINT grab);
