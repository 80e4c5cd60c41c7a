// The scanner's list views. Their item texts come from the rows on demand, so
// a list never holds a copy that could go stale.
#include "ScanList.h"

#include "iconpack.h"

// Styles the list and loads each named icon into the owned image list, created for iconCount
// images and growing by one. Columns are inserted in order, so column i is sub-item i. The shared
// font is set without a redraw.
ScanList::ScanList(HWND list, const ScanColumn* columns, int columnCount, const char* const* icons, int iconCount,
                   HFONT font)
    : list_(list), images_(ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, iconCount, 1)), columnCount_(columnCount)
{
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_ONECLICKACTIVATE);
    ListView_SetBkColor(list_, RGB(0, 0, 0));
    ListView_SetTextBkColor(list_, RGB(0, 0, 0));
    ListView_SetTextColor(list_, RGB(0, 255, 0));
    for (int i = 0; i < iconCount; ++i)
        ImageList_AddIcon(images_, DR_Icon(icons[i]));
    ListView_SetImageList(list_, images_, LVSIL_SMALL);
    for (int i = 0; i < columnCount; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        column.pszText = const_cast<char*>(columns[i].header);
        column.iSubItem = i;
        SendMessageA(list_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

ScanList::~ScanList()
{
    // Detaching the image list first keeps the list view from holding a destroyed handle.
    ListView_SetImageList(list_, nullptr, LVSIL_SMALL);
    ImageList_Destroy(images_);
}

void ScanList::append(LPARAM data, int image)
{
    LVITEMA item = {};
    // A negative image leaves the item without an icon.
    item.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = ListView_GetItemCount(list_);
    // The list asks its parent for every text through LVN_GETDISPINFO, and data comes back as that
    // request's lParam.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = image;
    item.lParam = data;
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void ScanList::clear()
{
    ListView_DeleteAllItems(list_);
}
