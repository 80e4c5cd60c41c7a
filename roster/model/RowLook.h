// What one row of the contact list shows: icon, nickname colour, glow,
// pressed highlight and ping bar, and where each part lies in the row.
// Window-free, so the painting rules are tested without a device context.
#pragma once

#include <cstdint>

#include "Contact.h"

struct Colour {
    uint8_t red, green, blue;
    bool operator==(const Colour& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

const Colour RED = {255, 0, 0};
const Colour GREEN = {0, 255, 0};
const Colour YELLOW = {255, 255, 0};
const Colour WHITE = {255, 255, 255};
const Colour BLACK = {0, 0, 0};

struct Box {
    int left, top, right, bottom;
};

// The icon library's name for a status; null for a status it has no icon for.
const char* StatusIconName(uint16_t status);

struct RowLook {
    bool glow;
    Colour glowColour;
    const char* icon;  // null: no icon
    bool pressed;      // the red rounded highlight
    Colour textColour;
    int pingBarLength;  // 0: no bar
    Colour pingBarColour;
};

RowLook LookOfRow(const Contact& contact);
// Whether two looks draw the same pixels.
bool SameLook(const RowLook& a, const RowLook& b);

enum : int {
    GLOW_DRAWINGS = 8,
    PING_BAR_FULL = 25,
    ROUND_CORNER = 8,  // width and height of the corner ellipse
    ICON_SIZE = 16,
};

// The nickname rectangles of the glow: the outer eight in the glow colour,
// then the inner eight in black.
struct GlowRings {
    Box outer[GLOW_DRAWINGS];
    Box inner[GLOW_DRAWINGS];
};
GlowRings GlowBoxes(const Box& row);
Box NicknameBox(const Box& row);
Box IconBox(const Box& row);
// The bar as drawn: `length` pixels from the left of the ping box.
Box PingBarBox(const Box& row, int length);
// Every pixel painting the row can touch: the row, the glow that reaches
// above and below it, and the icon.
Box RowReach(const Box& row);
