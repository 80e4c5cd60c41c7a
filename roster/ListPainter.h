// Drawing the rows of the contact list into the main window's device
// context, with the list's font and brushes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "RowLook.h"

struct RowToPaint {
    Box row;
    RowLook look;
    std::string nickname;
};

// The bold 16-pixel "Arial" font and the red, yellow and green brushes live
// from the library's attach to its detach.
void CreateListTools();
void DestroyListTools();
// The list's bold font, which the Comm Log dialog's controls use too.
HFONT ListFont();

// Draws with a transparent background and the list's font; the device
// context is left as it was found.
void PaintRows(HDC dc, const std::vector<RowToPaint>& rows);
