// A skin: the top, middle and bottom bitmaps that make the main window's
// background, found in the skins folder as "<name>-T.bmp", "-M" and "-B".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "CBitmap.h"

class Skin {
public:
    // Remembers the current directory as the program folder.
    Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // False at the first bitmap that does not load.
    bool load(const char* name);
    // Top at the top, bottom at the bottom, the middle tiled in between.
    void paint(HWND window, HDC dc) const;
    void paint(HDC dc, int clientHeight) const;
    // Refreshes the list of skin names in the skins folder.
    void listSkins();

    const char* name() const { return name_; }
    const std::vector<std::string>& names() const { return names_; }
    int topHeight() const { return top_.height(); }
    int bottomHeight() const { return bottom_.height(); }

private:
    CBitmap top_;
    CBitmap middle_;
    CBitmap bottom_;
    char folder_[MAX_PATH] = {};
    char name_[100] = {};
    std::vector<std::string> names_;
};
