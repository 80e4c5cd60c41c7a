// Where facade puts windows: the work area (the screen less the task bar)
// is the frame of reference for centring and for keeping windows visible.
#pragma once

#include <windows.h>

RECT WorkArea();

// Top-left corner that centres a width x height box in `area`.
POINT CentredIn(const RECT& area, int width, int height);

// Moves a width x height box at `origin` so it lies inside `area` as far as
// it fits, its top-left corner winning when it is larger than the area.
POINT KeptInside(const RECT& area, POINT origin, int width, int height);

// A saved place may lie off every screen (a window closed while minimised, a
// monitor since removed): a box less than half on the nearest work area is
// moved inside it; one mostly visible, as a window docked at an edge, stays.
POINT KeptVisible(POINT origin, int width, int height);
