// The painted list's window-free rules: what a row shows, where its parts
// lie, how the pointer moves the hover flags, and how far the list scrolls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ContactRows.h"
#include "RowLook.h"
#include "RowPointer.h"

namespace {

// The copy leaves the last nickname byte zero, so the nickname is always terminated.
std::unique_ptr<Contact> MakeContact(const char* nickname, uint16_t status)
{
    USER_INFO_STRUCT info = {};
    std::strncpy(info.nickname, nickname, sizeof info.nickname - 1);
    auto contact = std::make_unique<Contact>(info);
    contact->status = status;
    return contact;
}

// The queued event is only a header carrying the code, which is all LookOfRow needs to choose an
// event icon.
void QueueEvent(Contact& contact, uint16_t code)
{
    EventHeader header = {code, 0, 1, {}};
    contact.events.push_back(std::make_unique<PendingEvent>(reinterpret_cast<const char*>(&header),
                                                            static_cast<uint32_t>(sizeof header), FILETIME_RAW{}, 0));
}

// Colours are turned into names so a failing check prints a word. Any colour outside the list
// prints as "other".
std::string Name(const Colour& colour)
{
    const struct {
        Colour colour;
        const char* name;
    } names[] = {{RED, "red"}, {GREEN, "green"}, {YELLOW, "yellow"}, {WHITE, "white"}, {BLACK, "black"}};
    for (const auto& entry : names)
        if (entry.colour == colour)
            return entry.name;
    return "other";
}

// A status without an icon has a null icon, which is shown as "none".
std::string IconOf(const RowLook& look)
{
    return look.icon ? look.icon : "none";
}

// With hover set, every row glows. Only status 100 glows yellow with red text, and statuses 200
// and 350 have no icon.
TEST(RowLook, IconAndNicknameColourFollowTheStatus)
{
    const struct {
        uint16_t status;
        const char* icon;
        const char* text;
        const char* glow;
    } cases[] = {
        {100, "Off", "red", "yellow"},       {300, "On", "green", "white"},       {400, "Away", "green", "white"},
        {500, "NA", "green", "white"},       {600, "Quake2", "green", "white"},   {605, "Quake", "green", "white"},
        {610, "Unreal", "green", "white"},   {615, "Subspace", "green", "white"}, {620, "Tanarus", "green", "white"},
        {630, "Fireteam", "green", "white"}, {200, "none", "red", "white"},       {350, "none", "green", "white"},
    };
    for (const auto& c : cases) {
        auto contact = MakeContact("someone", c.status);
        contact->hover = true;
        const RowLook look = LookOfRow(*contact);
        EXPECT_EQ(IconOf(look), c.icon) << c.status;
        EXPECT_EQ(Name(look.textColour), c.text) << c.status;
        EXPECT_TRUE(look.glow);
        EXPECT_EQ(Name(look.glowColour), c.glow) << c.status;
        EXPECT_FALSE(look.pressed);
    }
}

// In the event phase, the first queued event's code picks the icon, and an unknown code gives
// "Blank". A phase left on with no events falls back to the status icon. Pressed rows get white
// text, temporary rows get yellow text even when pressed, and since hover is never set, no row
// glows.
TEST(RowLook, BlinkPressedAndTemporaryRows)
{
    const struct {
        const char* what;
        bool blinkPhase;
        uint16_t eventCode;  // 0: none queued
        bool pressed;
        bool temporary;
        const char* icon;
        const char* text;
    } cases[] = {
        {"event phase shows the event", true, 1060, false, false, "Msg", "red"},
        {"chat invitation", true, 1115, false, false, "Chat", "red"},
        {"unknown event code", true, 1999, false, false, "Blank", "red"},
        {"status phase", false, 1060, false, false, "Off", "red"},
        {"phase left over without events", true, 0, false, false, "Off", "red"},
        {"pressed", false, 0, true, false, "Off", "white"},
        {"temporary", false, 0, false, true, "Off", "yellow"},
        {"temporary wins over pressed", false, 0, true, true, "Off", "yellow"},
    };
    for (const auto& c : cases) {
        auto contact = MakeContact("someone", 100);
        contact->blinkPhase = c.blinkPhase;
        if (c.eventCode)
            QueueEvent(*contact, c.eventCode);
        contact->pressedHover = c.pressed;
        contact->temporary = c.temporary;
        const RowLook look = LookOfRow(*contact);
        EXPECT_EQ(IconOf(look), c.icon) << c.what;
        EXPECT_EQ(Name(look.textColour), c.text) << c.what;
        EXPECT_EQ(look.pressed, c.pressed) << c.what;
        EXPECT_FALSE(look.glow) << c.what;
    }
}

// The bar gains one unit per full 40 ms and stops at 25, so 359 ms gives 8 and even 0xffffffff
// gives 25. It is green below 360 ms, yellow below 680 ms and red from 680 ms. No bar is drawn
// without an answer or at status 100. The colour is checked only when a bar is drawn.
TEST(RowLook, PingBarLengthAndColour)
{
    const struct {
        bool answered;
        uint16_t status;
        uint32_t ms;
        int length;
        const char* colour;
    } cases[] = {
        {true, 300, 0, 0, "green"},          {true, 300, 39, 0, "green"},   {true, 300, 40, 1, "green"},
        {true, 300, 359, 8, "green"},        {true, 300, 360, 9, "yellow"}, {true, 300, 679, 16, "yellow"},
        {true, 300, 680, 17, "red"},         {true, 300, 1000, 25, "red"},  {true, 300, 1001, 25, "red"},
        {true, 600, 0xffffffffu, 25, "red"}, {false, 300, 359, 0, "green"}, {true, 100, 359, 0, "green"},
    };
    for (const auto& c : cases) {
        auto contact = MakeContact("someone", c.status);
        contact->answeredPing = c.answered;
        contact->lastPingMs = c.ms;
        const RowLook look = LookOfRow(*contact);
        EXPECT_EQ(look.pingBarLength, c.length) << c.ms << " ms";
        if (look.pingBarLength) {
            EXPECT_EQ(Name(look.pingBarColour), c.colour) << c.ms << " ms";
        }
    }
}

// For the row 12..167 by 124..144, the icon is a 16-pixel square 4 in and 2 down, the nickname
// runs from 41 to 137, and the full bar spans 25 pixels from 137 at height 8. A bar of 8 units
// ends at 145, which is one pixel per unit.
TEST(RowGeometry, PartsOfTheFirstRowOfTheMainWindowsList)
{
    const Box row = {12, 124, 167, 144};
    const Box nickname = NicknameBox(row);
    EXPECT_EQ((std::vector<int>{nickname.left, nickname.top, nickname.right, nickname.bottom}),
              (std::vector<int>{41, 124, 137, 144}));
    const Box icon = IconBox(row);
    EXPECT_EQ((std::vector<int>{icon.left, icon.top, icon.right, icon.bottom}), (std::vector<int>{16, 126, 32, 142}));
    const Box full = PingBarBox(row, PING_BAR_FULL);
    EXPECT_EQ((std::vector<int>{full.left, full.top, full.right, full.bottom}), (std::vector<int>{137, 130, 162, 138}));
    EXPECT_EQ(PingBarBox(row, 8).right, 145);

    // The glow rings the nickname box: one or two pixels out on each side.
    const GlowRings rings = GlowBoxes(row);
    for (int i = 0; i < GLOW_DRAWINGS; ++i) {
        const Box& outer = rings.outer[i];
        const Box& inner = rings.inner[i];
        EXPECT_EQ(outer.right - outer.left, nickname.right - nickname.left) << i;
        EXPECT_EQ(inner.right - inner.left, nickname.right - nickname.left) << i;
        EXPECT_LE(std::abs(outer.left - nickname.left), 2) << i;
        EXPECT_LE(std::abs(outer.top - nickname.top), 2) << i;
        EXPECT_LE(std::abs(inner.left - nickname.left), 1) << i;
        EXPECT_LE(std::abs(inner.top - nickname.top), 1) << i;
    }
    // The first outer ring starts two pixels up and left of the nickname, at 39,122, while the
    // last inner ring's top sits one pixel above it.
    EXPECT_EQ(rings.outer[0].left, 39);
    EXPECT_EQ(rings.outer[0].top, 122);
    EXPECT_EQ(rings.inner[7].top, 123);
}

// Hover means inside with the button up, and pressed means inside with it down. TrackPointer
// returns true exactly when either flag changed.
TEST(RowPointer, HoverWithoutAButtonPressedWithOne)
{
    const struct {
        const char* what;
        bool hover, pressed;  // before
        bool buttonDown, inside;
        bool hoverAfter, pressedAfter, repaint;
    } cases[] = {
        {"moving onto the row", false, false, false, true, true, false, true},
        {"moving within the row", true, false, false, true, true, false, false},
        {"leaving the row", true, false, false, false, false, false, true},
        {"elsewhere", false, false, false, false, false, false, false},
        {"pressing over the row", true, false, true, true, false, true, true},
        {"held over the row", false, true, true, true, false, true, false},
        {"releasing over the row", false, true, false, true, true, false, true},
        {"pressing outside", true, false, true, false, false, false, true},
        {"releasing outside", false, true, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        auto contact = MakeContact("someone", 300);
        contact->hover = c.hover;
        contact->pressedHover = c.pressed;
        EXPECT_EQ(TrackPointer(*contact, c.buttonDown, c.inside), c.repaint) << c.what;
        EXPECT_EQ(contact->hover, c.hoverAfter) << c.what;
        EXPECT_EQ(contact->pressedHover, c.pressedAfter) << c.what;
    }
}

// Both edges of the box count as inside, so a 12..167 row takes x from 12 to 167 inclusive.
TEST(RowPointer, RowEdgesCount)
{
    const Box row = {12, 124, 167, 144};
    EXPECT_TRUE(PointInBox(row, 12, 124));
    EXPECT_TRUE(PointInBox(row, 167, 144));
    EXPECT_FALSE(PointInBox(row, 11, 130));
    EXPECT_FALSE(PointInBox(row, 168, 130));
    EXPECT_FALSE(PointInBox(row, 50, 145));
    EXPECT_FALSE(PointInBox(row, 50, 123));
}

// A list from y = 0 whose bottom leaves room for exactly `rows` rows.
int BottomForRows(int rows)
{
    // The first row needs ROW_HEIGHT plus ROW_BOTTOM_MARGIN, and each further row adds ROW_PITCH.
    return ROW_HEIGHT + ROW_BOTTOM_MARGIN + ROW_PITCH * (rows - 1);
}

// With five rows in view, the offset is capped at contacts minus 5 (10 gives 5, 6 gives 1) and
// never raised. A list of 5 or fewer is capped at 0, yet an offset of -4 is left as it is.
TEST(ScrollOffset, NeverLeavesRoomAtTheBottomWhileRowsAboveAreHidden)
{
    const struct {
        int contacts;
        int offset;
        int corrected;
    } cases[] = {
        {3, 0, 0},  {3, 1, 0},   {3, -4, -4},  // a short list does not scroll
        {10, 1, 1}, {10, 4, 4},  {10, 5, 5},   // the last contact sits in the last row
        {10, 6, 5}, {10, 40, 5}, {5, 1, 0},   {6, 1, 1}, {6, 2, 1},
    };
    for (const auto& c : cases) {
        ContactTable table;
        for (int i = 0; i < c.contacts; ++i)
            table.add(MakeContact("someone", 100));
        EXPECT_EQ(CorrectScrollOffset(table, VIEW_ALL, c.offset, 0, BottomForRows(5)), c.corrected)
            << c.contacts << " contacts, offset " << c.offset;
    }
}

TEST(ScrollOffset, CountsOnlyTheRowsOfTheViewAndSkipsEmptySlots)
{
    ContactTable table;
    for (int i = 0; i < 8; ++i)
        table.add(MakeContact("someone", i % 2 ? 300 : 100));
    // Slots 0 and 2 held offline contacts, since even indexes got status 100.
    table.take(0);
    table.take(2);
    // 2 offline and 4 online contacts remain.
    EXPECT_EQ(CorrectScrollOffset(table, VIEW_ALL, 9, 0, BottomForRows(5)), 1);
    EXPECT_EQ(CorrectScrollOffset(table, VIEW_ONLINE, 9, 0, BottomForRows(3)), 1);
    EXPECT_EQ(CorrectScrollOffset(table, VIEW_OFFLINE, 9, 0, BottomForRows(3)), 0);
}

}  // namespace
