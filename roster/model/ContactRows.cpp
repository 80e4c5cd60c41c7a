/*
 * Decides which contacts the current view shows and lays their rows out from the scrolled-to
 * contact downward. Empty slots are skipped throughout, and the scroll correction uses the same
 * fit test as the layout.
 */
#include "ContactRows.h"

bool PassesView(const Contact& contact, int view)
{
    switch (view) {
    case VIEW_ONLINE:
        // A contact with queued events passes either filtered view.
        return contact.online() || !contact.events.empty();
    case VIEW_OFFLINE:
        return contact.status == 100 || !contact.events.empty();
    default:
        return true;
    }
}

size_t FirstVisibleSlot(const ContactTable& table, int view, int scrollOffset)
{
    if (scrollOffset <= 0)
        return 0;
    int passed = 0;
    for (size_t slot = 0; slot < table.slotCount(); ++slot) {
        const Contact* contact = table.at(slot);
        if (!contact || !PassesView(*contact, view))
            continue;
        // With contacts passing the view in slots 0, 3 and 5, an offset of 2 makes slot 5 the
        // first one drawn.
        if (passed == scrollOffset)
            return slot;
        ++passed;
    }
    return table.slotCount();
}

namespace {

// Whether every contact from the offset on gets a row.
bool AllRowsFit(const ContactTable& table, int view, int scrollOffset, int listTop, int listBottom)
{
    int bottom = listTop + ROW_HEIGHT;
    for (size_t slot = FirstVisibleSlot(table, view, scrollOffset); slot < table.slotCount(); ++slot) {
        const Contact* contact = table.at(slot);
        if (!contact || !PassesView(*contact, view))
            continue;
        // This is the same test LayoutRows uses, so it fails exactly when LayoutRows would stop
        // before the last contact.
        if (bottom > listBottom - ROW_BOTTOM_MARGIN)
            return false;
        bottom += ROW_PITCH;
    }
    return true;
}

}  // namespace

std::vector<ContactRow> LayoutRows(const ContactTable& table, int view, int scrollOffset, int listTop, int listBottom)
{
    std::vector<ContactRow> rows;
    int top = listTop;
    for (size_t slot = FirstVisibleSlot(table, view, scrollOffset); slot < table.slotCount(); ++slot) {
        const Contact* contact = table.at(slot);
        if (!contact || !PassesView(*contact, view))
            continue;
        // With listTop 0 and listBottom 100, rows start at 0, 21 and 42. A fourth row at 63 would
        // end at 83, past 80, so three rows are laid out.
        if (top + ROW_HEIGHT > listBottom - ROW_BOTTOM_MARGIN)
            break;
        rows.push_back({slot, top, top + ROW_HEIGHT});
        top += ROW_PITCH;
    }
    return rows;
}

int CorrectScrollOffset(const ContactTable& table, int view, int scrollOffset, int listTop, int listBottom)
{
    while (scrollOffset > 0 && AllRowsFit(table, view, scrollOffset - 1, listTop, listBottom))
        --scrollOffset;
    return scrollOffset;
}
