// Which contacts get a row under the current view and where the rows lie:
// shared by painting, blinking and the selection rules. Window-free.
#pragma once

#include <cstddef>
#include <vector>

#include "ContactTable.h"

enum ContactView { VIEW_ALL = 0, VIEW_ONLINE = 1, VIEW_OFFLINE = 2 };

enum : int {
    ROW_HEIGHT = 20,
    ROW_PITCH = 21,
    ROW_BOTTOM_MARGIN = 20,  // rows end this far above the list's bottom
};

bool PassesView(const Contact& contact, int view);

// The slot of the first contact drawn: contacts passing the view are counted
// from slot 0 and the one where the count reaches the scroll offset is first.
// slotCount() when the offset runs past the last contact.
size_t FirstVisibleSlot(const ContactTable& table, int view, int scrollOffset);

struct ContactRow {
    size_t slot;
    int top;
    int bottom;
};

// The rows shown in a list whose top and bottom edges are given.
std::vector<ContactRow> LayoutRows(const ContactTable& table, int view, int scrollOffset, int listTop, int listBottom);

// The scroll offset for a list whose top and bottom edges are given: taken
// back while one more row above still leaves every row below it room, so
// the last row is reachable and no empty space stays at the bottom while
// rows above are hidden. An offset of 0 or less stands.
int CorrectScrollOffset(const ContactTable& table, int view, int scrollOffset, int listTop, int listBottom);
