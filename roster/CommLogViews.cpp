/*
 * Drives the Comm Log dialog's three list views: one for outgoing entries, one for incoming and
 * one that shows all of them. CommLogViews sets up the lists with shared columns and icons, fills
 * them from a LogEntryTable and shows one at a time. Each row holds only its table slot in lParam;
 * the text comes on request through LVN_GETDISPINFO, and custom draw colors each row by direction,
 * both looked up in the table through answer(). The table must therefore stay in step with the
 * lists, which fill, empty and removeSlot keep for the dialog.
 */
#include "CommLogViews.h"

#include <cstring>

#include "ListPainter.h"
#include "RosterRes.h"
#include "facade.h"
#include "iconpack.h"

namespace {

enum : int { IMAGE_OUTGOING = 0, IMAGE_INCOMING = 1, LOG_ICON_SIZE = 16 };
const size_t SHOWN_TEXT = 300;
const COLORREF LOG_BACKGROUND = RGB(0, 0, 0);
const COLORREF OUTGOING_TEXT = RGB(0, 255, 0);
const COLORREF INCOMING_TEXT = RGB(255, 255, 0);

const struct {
    const char* title;
    int width;
} COLUMNS[] = {{"Type", 80}, {"Date/Time", 135}, {"Description", 300}};

void CopyText(const char* text, size_t length, char* out, int room)
{
    if (!out || room <= 0)
        return;
    // Keeps one byte for the terminating zero: copying "Message" (7) into room 5 yields "Mess".
    const size_t copied = length < static_cast<size_t>(room) - 1 ? length : room - 1;
    std::memcpy(out, text, copied);
    out[copied] = '\0';
}

void SupplyText(NMLVDISPINFOA& request, const LogEntry& entry)
{
    LVITEMA& item = request.item;
    if (!(item.mask & LVIF_TEXT))
        return;
    if (item.iSubItem == 0) {
        // The first column says "Message" for every entry.
        CopyText("Message", 7, item.pszText, item.cchTextMax);
    } else if (item.iSubItem == 1) {
        FILETIME time = {entry.loggedAt.low, entry.loggedAt.high};
        char shown[DW_FORMAT_FT_SIZE] = {};
        DW_FormatFT(time, shown);
        CopyText(shown, std::strlen(shown), item.pszText, item.cchTextMax);
    } else {
        // The description column shows at most the first 300 characters of the text.
        const size_t length = entry.text.size() < SHOWN_TEXT ? entry.text.size() : SHOWN_TEXT;
        CopyText(entry.text.data(), length, item.pszText, item.cchTextMax);
    }
}

LRESULT ColourRow(NMLVCUSTOMDRAW& draw, const LogEntryTable& entries)
{
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    const LogEntry* entry = entries.at(static_cast<size_t>(draw.nmcd.lItemlParam));
    // Incoming rows are yellow and all others green, including rows whose slot has no entry; the
    // background is black.
    draw.clrText = entry && !entry->outgoing ? INCOMING_TEXT : OUTGOING_TEXT;
    draw.clrTextBk = LOG_BACKGROUND;
    // Tells the control to use the colors set on `draw`.
    return CDRF_NEWFONT;
}

}  // namespace

CommLogViews::CommLogViews(HWND dialog)
    : outgoing_(GetDlgItem(dialog, IDL_LOG_OUTGOING)),
      incoming_(GetDlgItem(dialog, IDL_LOG_INCOMING)),
      all_(GetDlgItem(dialog, IDL_LOG_ALL)),
      icons_(ImageList_Create(LOG_ICON_SIZE, LOG_ICON_SIZE, ILC_COLOR32 | ILC_MASK, 2, 0))
{
    // Added in this order so MsgOut gets index 0 and MsgIn index 1, as IMAGE_OUTGOING and
    // IMAGE_INCOMING expect.
    ImageList_AddIcon(icons_, DR_Icon("MsgOut"));
    ImageList_AddIcon(icons_, DR_Icon("MsgIn"));
    for (HWND list : {outgoing_, incoming_, all_})
        setUp(list);
}

CommLogViews::~CommLogViews()
{
    // The lists only refer to the image list, so it is freed here together with the views.
    ImageList_Destroy(icons_);
}

void CommLogViews::setUp(HWND list)
{
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont()), FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_HEADERDRAGDROP);
    ListView_SetImageList(list, icons_, LVSIL_SMALL);
    ListView_SetBkColor(list, LOG_BACKGROUND);
    ListView_SetTextBkColor(list, LOG_BACKGROUND);
    ListView_SetTextColor(list, OUTGOING_TEXT);
    int index = 0;
    for (const auto& column : COLUMNS) {
        LVCOLUMNA header = {};
        header.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        header.pszText = const_cast<char*>(column.title);
        header.cx = column.width;
        header.iSubItem = index;
        SendMessageA(list, LVM_INSERTCOLUMNA, index++, reinterpret_cast<LPARAM>(&header));
    }
}

void CommLogViews::insert(HWND list, const LogEntry& entry, size_t slot)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = 0;
    // Text is not stored in the list; the control asks for it through LVN_GETDISPINFO, which
    // answer() serves from the table.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = entry.outgoing ? IMAGE_OUTGOING : IMAGE_INCOMING;
    // The slot is the only link from a row back to its entry.
    item.lParam = static_cast<LPARAM>(slot);
    // Inserted at the top; the returned index is where the subitems go.
    const int index = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    // Column 0 already got its callback from the item; the others are set one by one.
    for (int column = 1; column < static_cast<int>(sizeof COLUMNS / sizeof COLUMNS[0]); ++column) {
        LVITEMA sub = {};
        sub.iSubItem = column;
        sub.pszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(list, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&sub));
    }
}

void CommLogViews::fill(const LogEntryTable& entries)
{
    for (size_t slot = 0; slot < entries.slotCount(); ++slot) {
        const LogEntry* entry = entries.at(slot);
        if (!entry)
            continue;
        // Each entry is put in the list of its direction and in the list of all entries, so it
        // appears in exactly two lists.
        insert(entry->outgoing ? outgoing_ : incoming_, *entry, slot);
        insert(all_, *entry, slot);
    }
}

void CommLogViews::empty()
{
    for (HWND list : {outgoing_, incoming_, all_})
        ListView_DeleteAllItems(list);
}

HWND CommLogViews::listOf(LogTab tab) const
{
    if (tab == TAB_INCOMING)
        return incoming_;
    return tab == TAB_OUTGOING ? outgoing_ : all_;
}

void CommLogViews::show(LogTab tab)
{
    HWND shown = listOf(tab);
    for (HWND list : {outgoing_, incoming_, all_})
        ShowWindow(list, list == shown ? SW_SHOW : SW_HIDE);
}

void CommLogViews::removeSlot(size_t slot)
{
    LVFINDINFOA find = {};
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(slot);
    // A slot appears in only two of the three lists; where the search finds nothing it returns -1
    // and that list is skipped.
    for (HWND list : {outgoing_, incoming_, all_}) {
        const int item = static_cast<int>(
            SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
        if (item >= 0)
            ListView_DeleteItem(list, item);
    }
}

void CommLogViews::place(int x, int y, int width, int height)
{
    for (HWND list : {outgoing_, incoming_, all_})
        MoveWindow(list, x, y, width, height, TRUE);
}

bool CommLogViews::answer(NMHDR& header, const LogEntryTable& entries, LRESULT* result) const
{
    // Notifications from other controls, such as the tab control, are left to the caller.
    if (header.hwndFrom != outgoing_ && header.hwndFrom != incoming_ && header.hwndFrom != all_)
        return false;
    if (header.code == LVN_GETDISPINFOA) {
        auto& request = reinterpret_cast<NMLVDISPINFOA&>(header);
        // A slot with no entry gets no text; the request is still marked as answered.
        if (const LogEntry* entry = entries.at(static_cast<size_t>(request.item.lParam)))
            SupplyText(request, *entry);
        *result = 0;
        return true;
    }
    if (header.code == NM_CUSTOMDRAW) {
        auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
        *result = ColourRow(draw, entries);
        return true;
    }
    // Other list notifications, such as NM_DBLCLK, are left to the dialog.
    return false;
}
