/*
 * Runs the list view of queued files. The constructor sets the system small-icon image list, the
 * colors and the columns. insert adds an item whose text is asked for later and whose item data is
 * the entry's index in session.queue. onNotify answers text requests through fillCell and column
 * clicks through sort. Both fillCell and CompareSlots read entries by that index and pass over
 * indexes that are out of range or emptied, so the queue must keep each entry at its index while
 * the view shows it. Sort direction lives in one table per field for the whole process.
 */
#include "FileListView.h"

#include <shellapi.h>

#include <string>

#include "FileTexts.h"
#include "FileTimeText.h"
#include "TransferSession.h"

namespace {

// The order of the sender's columns. The receiver's table leaves out FOLDER_FIELD, so a column
// index maps to a field only through FieldOf.
enum Field { NAME_FIELD, FOLDER_FIELD, SIZE_FIELD, TYPE_FIELD, MODIFIED_FIELD, FIELD_COUNT };

// One direction flag per field, shared by every dialog: 0 sorts descending.
bool g_ascending[FIELD_COUNT] = {};

struct Column {
    const char* title;
    int width;
    Field field;
};
const Column SENDER_COLUMNS[] = {
    {"Name", 100, NAME_FIELD}, {"In Folder", 100, FOLDER_FIELD},  {"Size", 60, SIZE_FIELD},
    {"Type", 100, TYPE_FIELD}, {"Modified", 130, MODIFIED_FIELD},
};
const Column RECEIVER_COLUMNS[] = {
    {"Name", 150, NAME_FIELD},
    {"Size", 60, SIZE_FIELD},
    {"Type", 100, TYPE_FIELD},
    {"Modified", 130, MODIFIED_FIELD},
};
const DWORD EXTENDED_STYLES = 114;  // sub-item images, header drag, full row, one-click

// Maps a column index to a field through the table in use, and an index outside it, such as -1,
// falls back to NAME_FIELD. Column 1 is FOLDER_FIELD for the sender but SIZE_FIELD for the
// receiver's four columns.
Field FieldOf(int column, bool withFolder)
{
    if (column < 0 || column >= (withFolder ? FIELD_COUNT : FIELD_COUNT - 1))
        return NAME_FIELD;
    return withFolder ? SENDER_COLUMNS[column].field : RECEIVER_COLUMNS[column].field;
}

// The folder icon is looked up once per process, from the first real folder.
int FolderIcon(const std::string& folder)
{
    // Stays -1 until a lookup succeeds for a folder longer than three characters. Shorter folders
    // neither set it nor block a later try.
    static int icon = -1;
    if (icon < 0 && folder.size() > 3) {
        SHFILEINFOA info = {};
        if (SHGetFileInfoA(folder.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
            icon = info.iIcon;
    }
    return icon;
}

// Handed to CompareSlots through LVM_SORTITEMS. It lives on sort's stack, which is enough because
// the message finishes sorting before it returns.
struct SortContext {
    const TransferSession* session;
    Field field;
};

// Returns negative, zero or positive as a sorts before, with or after b. NAME_FIELD falls to
// default and yields 0, which leaves the order to the name comparison in CompareSlots.
int CompareFields(const FileEntry& a, const FileEntry& b, Field field)
{
    switch (field) {
    case FOLDER_FIELD:
        return lstrcmpiA(a.folder.c_str(), b.folder.c_str());
    case SIZE_FIELD:
        return a.info.nFileSizeLow < b.info.nFileSizeLow ? -1 : a.info.nFileSizeLow > b.info.nFileSizeLow ? 1 : 0;
    case TYPE_FIELD:
        return lstrcmpiA(a.typeName.c_str(), b.typeName.c_str());
    case MODIFIED_FIELD:
        return CompareFileTime(&a.info.ftLastWriteTime, &b.info.ftLastWriteTime);
    default:
        return 0;
    }
}

// first and second are the items' lParam values, that is, queue indexes. An index out of range or
// an emptied slot compares equal to anything. Equal fields are ordered by file name, ignoring
// case. The whole result, tie-break included, is negated when the field's flag is false.
int CALLBACK CompareSlots(LPARAM first, LPARAM second, LPARAM data)
{
    const auto* context = reinterpret_cast<const SortContext*>(data);
    const auto& queue = context->session->queue;
    if (static_cast<size_t>(first) >= queue.size() || static_cast<size_t>(second) >= queue.size() || !queue[first] ||
        !queue[second])
        return 0;
    const FileEntry& a = *queue[first];
    const FileEntry& b = *queue[second];
    int order = CompareFields(a, b, context->field);
    if (order == 0)
        order = lstrcmpiA(a.info.cFileName, b.info.cFileName);
    return g_ascending[context->field] ? order : -order;
}

}  // namespace

// The image list is the system's small-icon list, the one whose indexes SHGetFileInfoA hands out
// in AddQueuePath and FolderIcon, so item icons are given as plain indexes.
FileListView::FileListView(HWND list, bool withFolder) : list_(list), withFolder_(withFolder)
{
    SHFILEINFOA info = {};
    auto images = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("c:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (images)
        ListView_SetImageList(list_, images, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(list_, EXTENDED_STYLES);
    ListView_SetBkColor(list_, RGB(0, 0, 0));
    ListView_SetTextBkColor(list_, RGB(0, 0, 0));
    ListView_SetTextColor(list_, RGB(0, 255, 0));
    const Column* columns = withFolder ? SENDER_COLUMNS : RECEIVER_COLUMNS;
    // Column i gets subitem number i, and FieldOf relies on this when it maps a click or a display
    // request back to a field.
    const int count = withFolder ? FIELD_COUNT : FIELD_COUNT - 1;
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(columns[i].title);
        column.cx = columns[i].width;
        column.iSubItem = i;
        SendMessageA(list_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
}

FileListView::~FileListView() = default;

void FileListView::insert(int slot, int icon)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    // Items are always appended at the end. Their text is asked for through LVN_GETDISPINFO, and
    // lParam carries the queue index.
    item.iItem = count();
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = icon;
    item.lParam = slot;
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

int FileListView::count() const
{
    return ListView_GetItemCount(list_);
}

void FileListView::removeSelected(std::vector<int>* slots)
{
    // Walks from the last item down, so deleting one does not shift the indexes of items still to
    // be visited.
    for (int item = count() - 1; item >= 0; --item) {
        if (!(ListView_GetItemState(list_, item, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        LVITEMA data = {};
        data.mask = LVIF_PARAM;
        data.iItem = item;
        SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
        slots->push_back(static_cast<int>(data.lParam));
        ListView_DeleteItem(list_, item);
    }
}

void FileListView::clear()
{
    ListView_DeleteAllItems(list_);
}

void FileListView::setVisible(bool visible)
{
    ShowWindow(list_, visible ? SW_SHOW : SW_HIDE);
}

void FileListView::onNotify(const NMHDR* header, const TransferSession& session)
{
    if (header->code == LVN_GETDISPINFOA)
        fillCell(reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header)), session);
    else if (header->code == LVN_COLUMNCLICK)
        sort(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem, session);
}

void FileListView::fillCell(NMLVDISPINFOA* info, const TransferSession& session) const
{
    LVITEMA& item = info->item;
    const size_t slot = static_cast<size_t>(item.lParam);
    // Only text requests for a live entry are answered. Otherwise the cell stays as the control
    // left it.
    if (slot >= session.queue.size() || !session.queue[slot] || !(item.mask & LVIF_TEXT))
        return;
    const FileEntry& entry = *session.queue[slot];
    std::string text;
    switch (FieldOf(item.iSubItem, withFolder_)) {
    case NAME_FIELD:
        text = entry.name();
        break;
    case FOLDER_FIELD:
        text = entry.folder;
        // Only the folder column gives its own image, and only when the control asks for one.
        if (item.mask & LVIF_IMAGE)
            item.iImage = FolderIcon(entry.folder);
        break;
    case SIZE_FIELD:
        text = FormatSize(entry.info.nFileSizeLow, SizeMode::Column);
        break;
    case TYPE_FIELD:
        text = entry.typeName;
        break;
    case MODIFIED_FIELD:
        text = FormatFileTime(entry.info.ftLastWriteTime);
        break;
    default:
        break;
    }
    // Copies at most cchTextMax characters, the terminator included, so long texts are cut.
    lstrcpynA(item.pszText, text.c_str(), item.cchTextMax);
}

void FileListView::sort(int column, const TransferSession& session)
{
    // Sorting uses the flag's value from before this click, and then the flag flips. Since every
    // flag starts false, the first click on a column sorts descending and the next ascending.
    SortContext context = {&session, FieldOf(column, withFolder_)};
    SendMessageA(list_, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(CompareSlots));
    g_ascending[context.field] = !g_ascending[context.field];
}
