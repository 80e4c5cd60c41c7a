// A 32-bit memory bitmap to paint the list into and read back pixel by
// pixel, filled with a background colour no part of a row uses.
#pragma once

#include <windows.h>

#include "RowLook.h"

class TestCanvas {
public:
    TestCanvas(int width, int height);
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    HDC dc() const { return dc_; }
    void clear();
    Colour at(int x, int y) const;
    // Pixels of the colour inside the box.
    int count(const Colour& colour, const Box& box) const;
    // Pixels inside the box that are not background.
    int painted(const Box& box) const;

    static const Colour BACKGROUND;

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
    const uint32_t* pixels_ = nullptr;
};
