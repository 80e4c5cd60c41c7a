// A bitmap kept between paints with a memory device context to draw into
// it: a window composes its picture here and shows it with one BitBlt, so
// the screen never sees a half-drawn frame.
#pragma once

#include <windows.h>

#include "Owned.h"

class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Makes the buffer `width` x `height`, compatible with `like`, unless it
    // already is. True when it was made anew: its pixels are undefined then.
    bool fit(HDC like, int width, int height);
    // The next fit makes the buffer anew.
    void forget() { fresh_ = false; }
    // Null until the first successful fit.
    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Copies `rect` of the buffer to the same place on `target`.
    void show(HDC target, const RECT& rect) const;

private:
    // Declared first, so the device context holding it goes before it.
    GdiObject<HBITMAP> bitmap_;
    OwnedDC dc_;
    int width_ = 0;
    int height_ = 0;
    bool fresh_ = false;
};
