// One bitmap file of a skin or an ad, loaded as a DIB section and copied
// 1:1 onto a device context.
#pragma once

#include <windows.h>

#include "Owned.h"

class CBitmap {
public:
    // Loads "name.bmp" or, without the extension added, "name" as is.
    bool load(const char* name, bool addExtension);
    // Draws nothing for a bitmap that never loaded.
    bool paint(HDC dc, int x, int y) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool loaded() const { return bitmap_.valid(); }

private:
    GdiObject<HBITMAP> bitmap_;
    char path_[MAX_PATH] = {};
    int height_ = 1;
    int width_ = 1;
};
