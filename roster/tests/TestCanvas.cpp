/*
 * Paints into a 32-bit top-down DIB section selected into a memory DC and reads pixels straight
 * from the section's memory. clear fills it with BACKGROUND, and painted counts the pixels of a
 * box that differ from it.
 */
#include "TestCanvas.h"

const Colour TestCanvas::BACKGROUND = {0, 0, 128};

TestCanvas::TestCanvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr))
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<const uint32_t*>(bits);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    clear();
}

TestCanvas::~TestCanvas()
{
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void TestCanvas::clear()
{
    HBRUSH brush = CreateSolidBrush(RGB(BACKGROUND.red, BACKGROUND.green, BACKGROUND.blue));
    RECT all = {0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    GdiFlush();
}

Colour TestCanvas::at(int x, int y) const
{
    // GDI may batch drawing, so flushing first makes the pixels reflect every call so far; each
    // pixel is 0x00RRGGBB.
    GdiFlush();
    const uint32_t pixel = pixels_[y * width_ + x];
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
}

int TestCanvas::count(const Colour& colour, const Box& box) const
{
    int found = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            found += at(x, y) == colour;
    return found;
}

int TestCanvas::painted(const Box& box) const
{
    // Box area minus background pixels: a 10 by 10 box with 30 background pixels gives 70.
    return (box.right - box.left) * (box.bottom - box.top) - count(BACKGROUND, box);
}
