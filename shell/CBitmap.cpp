/*
 * Loads a bitmap file as an owned DIB section and copies it at its own size through a temporary
 * memory DC. Width and height stay 1 until a load succeeds.
 */
#include "CBitmap.h"

#include <cstdio>

#include "ErrorReporter.h"

bool CBitmap::load(const char* name, bool addExtension)
{
    std::snprintf(path_, sizeof path_, addExtension ? "%s.bmp" : "%s", name);
    HANDLE image = LoadImageA(nullptr, path_, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!image)
        return ErrorReporter().debugLog("CBitmap::Load(%s)", path_);
    // The previous bitmap is replaced only on success; a failed load keeps whatever was loaded
    // before.
    bitmap_.reset(static_cast<HBITMAP>(image));
    BITMAP info = {};
    GetObjectA(bitmap_.get(), sizeof info, &info);
    width_ = info.bmWidth;
    height_ = info.bmHeight;
    return true;
}

bool CBitmap::paint(HDC dc, int x, int y) const
{
    if (!bitmap_)
        return true;
    ErrorReporter errors;
    const OwnedDC owned(CreateCompatibleDC(dc));
    const HDC memory = owned.get();
    if (!memory) {
        errors.debugLog("CBitmap::Paint() CreateCompatibleDC(0x%x)", (unsigned)(UINT_PTR)dc);
        return true;
    }
    // The bitmap must be selected into the memory DC before it can be copied, and the old object
    // is put back before OwnedDC releases that DC.
    HGDIOBJ old = SelectObject(memory, bitmap_.get());
    if (!old)
        errors.debugLog("CBitmap::Paint() SelectObject(0x%x,0x%x)", (unsigned)(UINT_PTR)memory,
                        (unsigned)(UINT_PTR)bitmap_.get());
    else if (!StretchBlt(dc, x, y, width_, height_, memory, 0, 0, width_, height_, SRCCOPY))
        errors.debugLog("CBitmap::Paint() StretchBlt(0x%x,%d,%d,%d,%d,0x%x)", (unsigned)(UINT_PTR)dc, x, y, width_,
                        height_, (unsigned)(UINT_PTR)memory);
    if (old)
        SelectObject(memory, old);
    // Failures are only logged, so paint reports true in every case.
    return true;
}
