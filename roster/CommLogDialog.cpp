// The dialog keeps the contact's user number, not its slot: the list is
// re-sorted while the dialog is open, and a slot would then name another
// contact, whose log a Clear would overwrite with this one's entries.
#include "CommLogDialog.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "CommLog.h"
#include "CommLogViews.h"
#include "DataFiles.h"
#include "EventBlock.h"
#include "EventQueue.h"
#include "ListPainter.h"
#include "RosterDialog.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "codes.h"
#include "facade.h"
#include "iconpack.h"

namespace {

// Button sizes, the lists' 2-pixel inset, and 29 pixels kept below the lists for the row of
// buttons.
enum : int { BUTTON_WIDTH = 65, BUTTON_HEIGHT = 20, LIST_INSET = 2, LIST_ROOM_BELOW = 29 };

// Inserted in this order, so each tab's index equals its LogTab value; CurrentTab and ShowTab
// depend on that.
const char* const TAB_TITLES[] = {"Incoming", "Outgoing", "Dialog"};

// What the helpers below work on: the dialog's window, contact and state.
struct LogDialog {
    HWND window;
    uint32_t number;
    CommLogViews& views;
    LogEntryTable& entries;
};

struct ContactCopy {
    USER_INFO_STRUCT info;
    uint16_t status;
};

ContactCopy CopyContact(uint32_t number)
{
    // A contact not in the roster gives just its number, with empty info, and shows as offline.
    ContactCopy copy = {};
    copy.info.userNumber = number;
    copy.status = STATUS_OFFLINE;
    // Copied under the roster lock, so the caller can use the copy after the lock is released
    // while the roster keeps changing.
    CriticalSectionGuard guard(Roster().lock);
    if (const Contact* contact = Roster().table.find(number))
        copy = {contact->info, contact->status};
    return copy;
}

HWND TabsOf(HWND window)
{
    return GetDlgItem(window, IDC_LOG_TABS);
}

LogTab CurrentTab(HWND window)
{
    const int tab = TabCtrl_GetCurSel(TabsOf(window));
    // Any other index, including -1 when nothing is selected, counts as the Incoming tab.
    return tab == TAB_OUTGOING || tab == TAB_DIALOG ? static_cast<LogTab>(tab) : TAB_INCOMING;
}

void ShowTab(const LogDialog& dialog, LogTab tab)
{
    TabCtrl_SetCurSel(TabsOf(dialog.window), tab);
    dialog.views.show(tab);
}

// A log that cannot be read shows empty.
void Load(const LogDialog& dialog)
{
    // Both the lists and the table are emptied first so that a reload does not show entries twice.
    dialog.views.empty();
    dialog.entries.clear();
    std::string bytes;
    if (ReadWholeFile(CommLogPath(dialog.number).c_str(), &bytes)) {
        // Each entry gets its slot from the table; fill stores that slot in the list items, which
        // later map a row back to its entry.
        for (LogEntry& entry : ParseCommLog(bytes))
            dialog.entries.add(std::move(entry));
    }
    dialog.views.fill(dialog.entries);
}

// Loads again, staying on the tab shown.
void Reload(const LogDialog& dialog)
{
    // Read before Load, whose emptying of the lists is followed here by showing the same tab
    // again.
    const LogTab tab = CurrentTab(dialog.window);
    Load(dialog);
    ShowTab(dialog, tab);
}

// Written beside the log and then put in its place, so the entries left
// survive a failed or interrupted write. After a failure the lists show
// again what the file holds.
void Rewrite(const LogDialog& dialog)
{
    if (ReplaceFileContents(CommLogPath(dialog.number).c_str(), dialog.entries.serialize()))
        return;
    // On failure, a reload makes the lists and the table show the file's contents again instead of
    // the edited ones.
    Reload(dialog);
}

void Remove(const LogDialog& dialog, const std::vector<size_t>& slots)
{
    // Each slot is taken out of all three lists by its stored number, then out of the table, and
    // the file is written once at the end.
    for (size_t slot : slots) {
        dialog.views.removeSlot(slot);
        dialog.entries.remove(slot);
    }
    Rewrite(dialog);
}

HWND CreateTabs(HWND window)
{
    // Created with zero size; Layout gives it the whole client area later.
    HWND tabs =
        CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_BOTTOM | TCS_HOTTRACK, 0,
                        0, 0, 0, window, reinterpret_cast<HMENU>(IDC_LOG_TABS), Roster().instance, nullptr);
    SendMessageA(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont()), FALSE);
    int index = 0;
    for (const char* title : TAB_TITLES) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(title);
        SendMessageA(tabs, TCM_INSERTITEMA, index++, reinterpret_cast<LPARAM>(&item));
    }
    // Behind the lists and buttons that sit on it.
    SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return tabs;
}

void Layout(const LogDialog& dialog)
{
    RECT client;
    GetClientRect(dialog.window, &client);
    HWND tabs = TabsOf(dialog.window);
    MoveWindow(tabs, 0, 0, client.right, client.bottom, TRUE);
    RECT inside;
    GetClientRect(tabs, &inside);
    const int width = inside.right;
    const int height = inside.bottom;
    // Example: a tab client area 400 by 300 puts the lists at 2,2 with size 396 by 271.
    dialog.views.place(LIST_INSET, LIST_INSET, width - 2 * LIST_INSET, height - LIST_ROOM_BELOW);
    const struct {
        int id;
        int fromRight;
    } buttons[] = {{IDB_LOG_CLEAR, 205}, {IDB_LOG_DELETE, 135}, {IDCANCEL, 65}};
    for (const auto& button : buttons)
        MoveWindow(GetDlgItem(dialog.window, button.id), width - button.fromRight, height - 21, BUTTON_WIDTH,
                   BUTTON_HEIGHT, TRUE);
}

void OnLogChanged(const LogDialog& dialog, WPARAM what)
{
    // The broadcast carries no contact number, so every open Comm Log dialog reloads on each
    // logged message; a first parameter other than EVENT_MESSAGE is ignored.
    if (what != EVENT_MESSAGE)
        return;
    Reload(dialog);
}

void OnClear(const LogDialog& dialog)
{
    const LogTab tab = CurrentTab(dialog.window);
    std::vector<size_t> slots;
    for (size_t slot = 0; slot < dialog.entries.slotCount(); ++slot) {
        const LogEntry* entry = dialog.entries.at(slot);
        // The Dialog tab clears every entry; Incoming and Outgoing clear only the entries going
        // that way.
        if (entry && (tab == TAB_DIALOG || entry->outgoing == (tab == TAB_OUTGOING)))
            slots.push_back(slot);
    }
    Remove(dialog, slots);
}

size_t SlotOfItem(HWND list, int item)
{
    LVITEMA data = {};
    data.mask = LVIF_PARAM;
    data.iItem = item;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    // The item's lParam is the table slot that CommLogViews::insert stored.
    return static_cast<size_t>(data.lParam);
}

void OnDelete(const LogDialog& dialog)
{
    HWND list = dialog.views.listOf(CurrentTab(dialog.window));
    std::vector<size_t> slots;
    // Collects every selected row of the visible list, from first to last, before anything is
    // removed.
    for (int item = ListView_GetNextItem(list, -1, LVNI_SELECTED); item >= 0;
         item = ListView_GetNextItem(list, item, LVNI_SELECTED))
        slots.push_back(SlotOfItem(list, item));
    Remove(dialog, slots);
}

// Shown like a received message from the contact, whichever way it went.
void OnDoubleClick(const LogDialog& dialog)
{
    HWND list = dialog.views.listOf(CurrentTab(dialog.window));
    // Only a row that is both focused and selected opens.
    const int item = ListView_GetNextItem(list, -1, LVNI_FOCUSED | LVNI_SELECTED);
    if (item < 0)
        return;
    const LogEntry* entry = dialog.entries.at(SlotOfItem(list, item));
    if (!entry)
        return;
    const std::string block = MessageBlock(dialog.number, entry->loggedAt, entry->text);
    // The event is stamped with the current time; the logged time travels inside the block.
    auto event = std::make_unique<PendingEvent>(block.data(), static_cast<uint32_t>(block.size()), UtcNow(), 0);
    const ContactCopy contact = CopyContact(dialog.number);
    ShowMessageEvent(contact.info, contact.status, std::move(event));
}

LRESULT OnNotify(const LogDialog& dialog, NMHDR& header)
{
    LRESULT result = 0;
    // Display-text and custom-draw requests from the three lists are answered by the views first.
    if (dialog.views.answer(header, dialog.entries, &result))
        return result;
    if (header.idFrom == IDC_LOG_TABS && header.code == TCN_SELCHANGE)
        dialog.views.show(CurrentTab(dialog.window));
    else if (header.code == NM_DBLCLK && header.hwndFrom == dialog.views.listOf(CurrentTab(dialog.window)))
        OnDoubleClick(dialog);
    return 0;
}

// However the dialog goes, its lists and entries go with it.
class CommLogDialog final : public DialogBase {
public:
    explicit CommLogDialog(uint32_t number) : number_(number) {}

private:
    // Dereferences views_, so it may be called only between onInit and onDestroy.
    LogDialog state() { return {window(), number_, *views_, entries_}; }

    bool onInit() override
    {
        HWND window = this->window();
        // The views are made from the template's lists before Load fills them, and the tab control
        // is created before Layout sizes it.
        DW_NewDlg(window, this, nullptr, nullptr);
        SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("Log")));
        SetForegroundWindow(window);
        DW_Center(window, true);
        for (int id : {IDB_LOG_CLEAR, IDB_LOG_DELETE, IDCANCEL})
            SendDlgItemMessageA(window, id, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont()), FALSE);
        views_.reset(new CommLogViews(window));
        CreateTabs(window);
        const LogDialog dialog = state();
        Load(dialog);
        ShowTab(dialog, TAB_INCOMING);
        Layout(dialog);
        char caption[128];
        // The nickname comes from a locked copy of the contact, so the caption shows its state as
        // it is at opening.
        std::snprintf(caption, sizeof caption, "(NUV) Comm Log: %s (%ld)", Nickname(CopyContact(number_).info).c_str(),
                      static_cast<long>(number_));
        SetWindowTextA(window, caption);
        return true;
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDB_LOG_CLEAR)
            OnClear(state());
        else if (id == IDB_LOG_DELETE)
            OnDelete(state());
        else if (id == IDCANCEL)
            close();
        return 0;
    }

    Reply onNotify(NMHDR& header) override { return OnNotify(state(), header); }

    void onDestroy() override
    {
        // Freeing the views here makes onMessage fall back to default handling for any message
        // that arrives afterwards.
        views_.reset();
        DW_CloseDlg(window());
    }

    Reply onMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        // Without views (before onInit or after onDestroy) every message goes to default handling.
        if (!views_)
            return std::nullopt;
        if (message == LogChangedMessage()) {
            OnLogChanged(state(), wParam);
            return 0;
        }
        if (message == WM_SIZE) {
            Layout(state());
            return 0;
        }
        return std::nullopt;
    }

    const uint32_t number_;
    std::unique_ptr<CommLogViews> views_;
    LogEntryTable entries_;
};

}  // namespace

void OpenCommLogDialog(uint32_t number)
{
    // The template's list views need their class.
    static const BOOL controlsReady = [] {
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
        return InitCommonControlsEx(&classes);
    }();
    (void)controlsReady;
    OpenRosterDialog(IDD_COMM_LOG, new CommLogDialog(number));
}
