// The clickable areas of the main window: each has a command, a hover and a
// pressed state, and repaints only its own rectangle when a state changes.
#pragma once

#include <windows.h>

#include <vector>

class HotSpot {
public:
    // A bottom spot's offset is the bottom bitmap's height; 0 otherwise.
    HotSpot(RECT rect, int bottomOffset, unsigned command);

    // Recomputes the effective rectangle and tracks the point with the
    // hovered flag (button up) or the pressed flag (button down). True when
    // a flag changed, so the effective rectangle needs repainting.
    bool update(POINT point, bool leftButtonDown, int clientHeight);

    const RECT& effectiveRect() const { return effective_; }
    unsigned command() const { return command_; }
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }

private:
    RECT rect_;
    RECT effective_;
    int bottomOffset_;
    unsigned command_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The main window's spots, in creation order, which is also their priority.
class HotSpots {
public:
    // The eleven spots; bottom ones are placed by the bottom bitmap's height.
    void create(HWND window, int bottomHeight);
    // Updates every spot for a point in client coordinates.
    void update(POINT point, bool leftButtonDown);
    // The first spot that is pressed or hovered, or null.
    const HotSpot* active() const;
    const HotSpot* firstHovered() const;
    const std::vector<HotSpot>& spots() const { return spots_; }

private:
    HWND window_ = nullptr;
    std::vector<HotSpot> spots_;
};
