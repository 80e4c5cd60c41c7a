/*
 * Decides how a contact row is painted and where. LookOfRow derives the glow, icon, text colour
 * and ping bar from the contact's state. SameLook compares two looks, so a row whose pixels would
 * not change can be left alone. The Box helpers place the glow rings, nickname, icon and ping bar
 * relative to a row rectangle; glow and nickname boxes come from fixed offset tables applied by
 * Shift. RowReach unions those boxes with the icon to bound everything a paint can touch.
 */
#include "RowLook.h"

#include <algorithm>
#include <cstring>

#include "EventLook.h"
#include "codes.h"

namespace {

enum : uint32_t {
    // A 320 ms ping gives an 8-pixel bar, and 1000 ms gives 25, which equals PING_BAR_FULL; longer
    // pings are clamped to that.
    PING_MS_PER_PIXEL = 40,
    PING_FULL_MS = 1000,
};

enum : int {
    ICON_LEFT = 4,
    ICON_TOP = 2,
    PING_BOX_RIGHT = 30,  // the box's left edge, from the row's right
    PING_BOX_INSET = 6,   // above and below the bar
    PING_GREEN_PIXELS = 8,
    PING_YELLOW_PIXELS = 16,
};

// Left, top, right and bottom offsets from the row; right is taken off.
struct Offsets {
    int left, top, right, bottom;
};

// Each entry moves the nickname box {29,0,30,0} two pixels in one of eight directions; INNER_GLOW
// does the same by one pixel.
const Offsets OUTER_GLOW[GLOW_DRAWINGS] = {
    {27, -2, 32, -2}, {27, 0, 32, 0},   {31, 2, 28, 2}, {31, 0, 28, 0},
    {27, 2, 32, 2},   {31, -2, 28, -2}, {29, 2, 30, 2}, {29, -2, 30, -2},
};
const Offsets INNER_GLOW[GLOW_DRAWINGS] = {
    {28, -1, 31, -1}, {28, 0, 31, 0},   {30, 1, 29, 1}, {30, 0, 29, 0},
    {28, 1, 31, 1},   {30, -1, 29, -1}, {29, 1, 30, 1}, {29, -1, 30, -1},
};
const Offsets NICKNAME = {29, 0, 30, 0};

Box Shift(const Box& row, const Offsets& by)
{
    // Right is subtracted, so a positive offset moves the right edge inward from the row's right
    // edge.
    return {row.left + by.left, row.top + by.top, row.right - by.right, row.bottom + by.bottom};
}

bool BlinkingEvent(const Contact& contact)
{
    // A queued event is required, so blinkPhase alone never swaps in an event icon.
    return contact.blinkPhase && !contact.events.empty();
}

// The nickname follows the status: red while offline, green otherwise. A
// blinking row keeps it, so the name does not flicker with the icon.
Colour StatusTextColour(uint16_t status)
{
    return IsConnectedStatus(status) ? GREEN : RED;
}

int PingBarLength(const Contact& contact)
{
    // No bar is drawn until a ping has been answered, and none is drawn while offline even after
    // an answer.
    if (!contact.answeredPing || !contact.online())
        return 0;
    if (contact.lastPingMs > PING_FULL_MS)
        return PING_BAR_FULL;
    return static_cast<int>(contact.lastPingMs / PING_MS_PER_PIXEL);
}

Colour PingBarColour(int length)
{
    if (length <= PING_GREEN_PIXELS)
        return GREEN;
    return length <= PING_YELLOW_PIXELS ? YELLOW : RED;
}

}  // namespace

const char* StatusIconName(uint16_t status)
{
    static const struct {
        uint16_t status;
        const char* icon;
    } icons[] = {
        {STATUS_OFFLINE, "Off"},     {STATUS_ONLINE, "On"},
        {STATUS_AWAY, "Away"},       {STATUS_NA, "NA"},
        {STATUS_QUAKE2, "Quake2"},   {STATUS_QUAKE, "Quake"},
        {STATUS_UNREAL, "Unreal"},   {STATUS_SUBSPACE, "Subspace"},
        {STATUS_TANARUS, "Tanarus"}, {STATUS_FIRETEAM, "Fireteam"},
    };
    for (const auto& entry : icons)
        if (entry.status == status)
            return entry.icon;
    // Null makes the row show no icon.
    return nullptr;
}

RowLook LookOfRow(const Contact& contact)
{
    RowLook look = {};
    look.glow = contact.hover;
    // This colour only matters while glow is set; SameLook ignores it otherwise.
    look.glowColour = contact.status == STATUS_OFFLINE ? YELLOW : WHITE;
    look.icon = BlinkingEvent(contact) ? LookOfEvent(contact.events.front()->header().type).icon
                                       : StatusIconName(contact.status);
    look.pressed = contact.pressedHover;
    look.textColour = StatusTextColour(contact.status);
    // The order sets precedence: a temporary contact's yellow beats the pressed white, which beats
    // the status colour.
    if (look.pressed)
        look.textColour = WHITE;
    if (contact.temporary)
        look.textColour = YELLOW;
    look.pingBarLength = PingBarLength(contact);
    look.pingBarColour = PingBarColour(look.pingBarLength);
    return look;
}

GlowRings GlowBoxes(const Box& row)
{
    GlowRings rings;
    for (int i = 0; i < GLOW_DRAWINGS; ++i) {
        rings.outer[i] = Shift(row, OUTER_GLOW[i]);
        rings.inner[i] = Shift(row, INNER_GLOW[i]);
    }
    return rings;
}

Box NicknameBox(const Box& row)
{
    return Shift(row, NICKNAME);
}

Box IconBox(const Box& row)
{
    const int left = row.left + ICON_LEFT;
    const int top = row.top + ICON_TOP;
    // A fixed 16-pixel square at (4,2) from the row's top-left corner, whatever the row's height.
    return {left, top, left + ICON_SIZE, top + ICON_SIZE};
}

Box PingBarBox(const Box& row, int length)
{
    const int left = row.right - PING_BOX_RIGHT;
    // Length 0 gives a box with equal left and right edges.
    return {left, row.top + PING_BOX_INSET, left + length, row.bottom - PING_BOX_INSET};
}

bool SameLook(const RowLook& a, const RowLook& b)
{
    // Icon names are compared by content, so equal names held in different tables count as the
    // same.
    const bool sameIcon = a.icon == b.icon || (a.icon && b.icon && std::strcmp(a.icon, b.icon) == 0);
    // Colours of parts that are not drawn are ignored: the glow colour only counts while glowing,
    // and the bar colour only when a bar exists.
    return a.glow == b.glow && (!a.glow || a.glowColour == b.glowColour) && sameIcon && a.pressed == b.pressed &&
           a.textColour == b.textColour && a.pingBarLength == b.pingBarLength &&
           (a.pingBarLength <= 0 || a.pingBarColour == b.pingBarColour);
}

Box RowReach(const Box& row)
{
    // Starts from the row and widens to take in each glow box and the icon box; a glow ring at top
    // -2 pulls reach.top two pixels above the row.
    Box reach = row;
    const auto grow = [&reach](const Box& part) {
        reach = {std::min(reach.left, part.left), std::min(reach.top, part.top), std::max(reach.right, part.right),
                 std::max(reach.bottom, part.bottom)};
    };
    const GlowRings rings = GlowBoxes(row);
    for (int i = 0; i < GLOW_DRAWINGS; ++i) {
        grow(rings.outer[i]);
        grow(rings.inner[i]);
    }
    grow(IconBox(row));
    return reach;
}
