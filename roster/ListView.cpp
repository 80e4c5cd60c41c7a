// The contact list on the main window: painting, the pointer over the rows,
// the right-click selection, scrolling, the view filter and the balloon.
// The rows are worked out under the table lock and drawn after it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ContactRows.h"
#include "ListPainter.h"
#include "MainWindowLink.h"
#include "RosterState.h"
#include "RowPointer.h"
#include "facade.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

Box RowBox(const RECT& list, const ContactRow& row)
{
    return {list.left, row.top, list.right, row.bottom};
}

// Only the current state counts: the "pressed since last asked" bit would
// keep a released button down for one more move.
bool MouseButtonDown()
{
    const SHORT down = static_cast<SHORT>(0x8000);
    return (GetAsyncKeyState(VK_LBUTTON) & down) || (GetAsyncKeyState(VK_RBUTTON) & down);
}

std::vector<ContactRow> ShownRows(const RosterState& roster, const RECT& list)
{
    return LayoutRows(roster.table, roster.view, roster.scrollOffset, list.top, list.bottom);
}

// A contact with no row is not under the pointer, whatever it was before
// the list scrolled or the view changed.
void ForgetPointerOnHiddenContacts(ContactTable& table, const std::vector<ContactRow>& rows)
{
    std::vector<bool> shown(table.slotCount(), false);
    for (const ContactRow& row : rows)
        shown[row.slot] = true;
    for (size_t slot = 0; slot < table.slotCount(); ++slot) {
        Contact* contact = table.at(slot);
        if (contact && !shown[slot])
            contact->hover = contact->pressedHover = false;
    }
}

// The rows as DU_Paint would draw them now; the scroll offset is corrected
// first, as the list may have shrunk. Under the table lock.
std::vector<RowToPaint> RowsToPaint(RosterState& roster, const RECT& listRect)
{
    roster.listRect = listRect;
    roster.scrollOffset =
        CorrectScrollOffset(roster.table, roster.view, roster.scrollOffset, listRect.top, listRect.bottom);
    std::vector<RowToPaint> rows;
    for (const ContactRow& row : ShownRows(roster, listRect)) {
        const Contact& contact = *roster.table.at(row.slot);
        rows.push_back({RowBox(listRect, row), LookOfRow(contact), Nickname(contact.info)});
    }
    return rows;
}

bool SameRow(const RowToPaint& a, const RowToPaint& b)
{
    return a.row.left == b.row.left && a.row.top == b.row.top && a.row.right == b.row.right &&
           a.row.bottom == b.row.bottom && a.nickname == b.nickname && SameLook(a.look, b.look);
}

// The reach of each row, old or new, that differs between two paintings;
// of all of them when the list itself moved.
std::vector<Box> ChangedRows(const std::vector<RowToPaint>& was, const std::vector<RowToPaint>& now, bool listMoved)
{
    std::vector<Box> changed;
    for (size_t i = 0; i < std::max(was.size(), now.size()); ++i) {
        const bool same = !listMoved && i < was.size() && i < now.size() && SameRow(was[i], now[i]);
        if (same)
            continue;
        if (i < was.size())
            changed.push_back(RowReach(was[i].row));
        if (i < now.size())
            changed.push_back(RowReach(now[i].row));
    }
    return changed;
}

std::string BalloonText(const Contact& contact)
{
    char text[200];
    const std::string nickname = Nickname(contact.info);
    const unsigned long number = contact.number();
    if (contact.answeredPing)
        std::snprintf(text, sizeof text, "%s (NUV#: %lu)\nLast Ping: %lu MS", nickname.c_str(), number,
                      static_cast<unsigned long>(contact.lastPingMs));
    else
        std::snprintf(text, sizeof text, "%s (NUV#: %lu)\nLast Ping: N/A (Offline)", nickname.c_str(), number);
    return text;
}

}  // namespace

NUV_EXPORT void DU_Paint(void* dc, RECT listRect)
{
    std::vector<RowToPaint> rows;
    {
        RosterState& roster = Roster();
        CriticalSectionGuard guard(roster.lock);
        rows = RowsToPaint(roster, listRect);
    }
    PaintRows(static_cast<HDC>(dc), rows);
    Roster().paintedList = listRect;
    Roster().paintedRows = std::move(rows);
}

NUV_EXPORT bool DU_ListStale(RECT listRect, void* region)
{
    std::vector<Box> stale;
    {
        RosterState& roster = Roster();
        CriticalSectionGuard guard(roster.lock);
        stale =
            ChangedRows(roster.paintedRows, RowsToPaint(roster, listRect), !EqualRect(&listRect, &roster.paintedList));
    }
    for (const Box& box : stale) {
        HRGN part = CreateRectRgn(box.left, box.top, box.right, box.bottom);
        CombineRgn(static_cast<HRGN>(region), static_cast<HRGN>(region), part, RGN_OR);
        DeleteObject(part);
    }
    return !stale.empty();
}

NUV_EXPORT void DU_Hilight(int x, int y, RECT listRect)
{
    const bool buttonDown = MouseButtonDown();
    std::vector<RECT> changed;
    {
        RosterState& roster = Roster();
        CriticalSectionGuard guard(roster.lock);
        const std::vector<ContactRow> rows = ShownRows(roster, listRect);
        for (const ContactRow& row : rows) {
            const Box box = RowBox(listRect, row);
            if (TrackPointer(*roster.table.at(row.slot), buttonDown, PointInBox(box, x, y)))
                changed.push_back({box.left, box.top, box.right, box.bottom});
        }
        ForgetPointerOnHiddenContacts(roster.table, rows);
    }
    for (const RECT& row : changed)
        InvalidateRect(Roster().mainWindow, &row, FALSE);
}

NUV_EXPORT bool DU_RClick(void)
{
    RosterState& roster = Roster();
    CriticalSectionGuard guard(roster.lock);
    const size_t first = FirstVisibleSlot(roster.table, roster.view, roster.scrollOffset);
    bool any = false;
    // Rows outside the shown part are cleared too: only the row under the
    // pointer is selected.
    for (size_t slot = 0; slot < roster.table.slotCount(); ++slot) {
        Contact* contact = roster.table.at(slot);
        if (!contact)
            continue;
        contact->selected =
            slot >= first && PassesView(*contact, roster.view) && (contact->hover || contact->pressedHover);
        any = any || contact->selected;
    }
    return any;
}

NUV_EXPORT void DU_Up(void)
{
    {
        CriticalSectionGuard guard(Roster().lock);
        if (Roster().scrollOffset <= 0)
            return;
        --Roster().scrollOffset;
    }
    RepaintList();
}

NUV_EXPORT void DU_Down(void)
{
    {
        RosterState& roster = Roster();
        CriticalSectionGuard guard(roster.lock);
        const int scrolled = CorrectScrollOffset(roster.table, roster.view, roster.scrollOffset + 1,
                                                 roster.listRect.top, roster.listRect.bottom);
        if (scrolled == roster.scrollOffset)
            return;
        roster.scrollOffset = scrolled;
    }
    RepaintList();
}

NUV_EXPORT void DU_View(int view)
{
    {
        CriticalSectionGuard guard(Roster().lock);
        if (view == Roster().view)
            return;
        Roster().view = view;
    }
    SortAndRepaint();
}

NUV_EXPORT void* DU_Balloon(void)
{
    std::string text;
    {
        RosterState& roster = Roster();
        CriticalSectionGuard guard(roster.lock);
        const ContactTable& table = roster.table;
        for (size_t slot = FirstVisibleSlot(table, roster.view, roster.scrollOffset);
             slot < table.slotCount() && text.empty(); ++slot) {
            const Contact* contact = table.at(slot);
            if (contact && contact->hover && PassesView(*contact, roster.view))
                text = BalloonText(*contact);
        }
    }
    return text.empty() ? nullptr : DW_ShowBalloon(text.c_str());
}
