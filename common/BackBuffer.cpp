#include "BackBuffer.h"

bool BackBuffer::fit(HDC like, int width, int height)
{
    if (fresh_ && dc_ && width == width_ && height == height_)
        return false;
    // An empty client area still gets a pixel, so dc() always draws somewhere.
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    dc_.reset();
    bitmap_.reset(CreateCompatibleBitmap(like, width_, height_));
    dc_.reset(CreateCompatibleDC(like));
    if (dc_ && bitmap_)
        SelectObject(dc_.get(), bitmap_.get());
    fresh_ = dc_ && bitmap_;
    // Remember the asked size, so an empty client is not rebuilt each paint.
    width_ = width;
    height_ = height;
    return true;
}

void BackBuffer::show(HDC target, const RECT& rect) const
{
    if (dc_)
        BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dc_.get(), rect.left,
               rect.top, SRCCOPY);
}
