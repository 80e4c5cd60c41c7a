// The two pages of the search wizard, as a table: the request and the results.
#include "SearchWizard.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include "EnlistRes.h"
#include "WizardFields.h"
#include "WizardPage.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "roster.h"

namespace {

// State of the single search run, shared by the page callbacks and DeliverSearchReply. It holds
// the server socket, the results page that replies go to, the request being built, and whether
// Finish was pressed.
struct Search {
    bool open;
    bool finished;
    SOCKET socket;
    HWND resultsPage;
    SEARCH_INFO_STRUCT request;
};

// Static zero-initialisation keeps resultsPage null until the results page is created, so earlier
// replies are dropped.
Search search = {};

// A radio button and up to three edit boxes that it enables; unused slots are 0 and skipped.
struct Method {
    int radio;
    int fields[3];
};

// CheckRadioButton on the ask page treats the radios from BY_EMAIL to BY_NUMBER as one range, so
// their ids must stay consecutive.
const Method kMethods[] = {
    {IDR_SEARCH_BY_EMAIL, {IDE_SEARCH_EMAIL}},
    {IDR_SEARCH_BY_NAME, {IDE_SEARCH_NICK, IDE_SEARCH_FIRST, IDE_SEARCH_LAST}},
    {IDR_SEARCH_BY_NUMBER, {IDE_SEARCH_NUMBER}},
};

struct Column {
    const char* title;
    int width;
};

// Column widths are in pixels, as LVCOLUMN's cx takes them.
const Column kColumns[] = {
    {"NUV#", 50}, {"E-Mail", 100}, {"Nick Name", 100}, {"First Name", 100}, {"Last Name", 100},
};

// The boxes of the search by name and the fields of the request they fill.
const RecordField<SEARCH_INFO_STRUCT> kNameFields[] = {
    {IDE_SEARCH_NICK, offsetof(SEARCH_INFO_STRUCT, nickname), sizeof(SEARCH_INFO_STRUCT::nickname)},
    {IDE_SEARCH_FIRST, offsetof(SEARCH_INFO_STRUCT, firstName), sizeof(SEARCH_INFO_STRUCT::firstName)},
    {IDE_SEARCH_LAST, offsetof(SEARCH_INFO_STRUCT, lastName), sizeof(SEARCH_INFO_STRUCT::lastName)},
};

// Returns the first checked method, or the email method when none is checked, so callers always
// get a method.
const Method* CheckedMethod(HWND page)
{
    for (const Method& method : kMethods)
        if (IsDlgButtonChecked(page, method.radio) == BST_CHECKED)
            return &method;
    return &kMethods[0];
}

// Enables only the checked method's boxes and disables every other method's boxes.
void EnableMethodFields(HWND page)
{
    const Method* checked = CheckedMethod(page);
    for (const Method& method : kMethods)
        for (int field : method.fields)
            if (field)
                EnableWindow(GetDlgItem(page, field), &method == checked);
}

// Page 1: what to look for.
void InitAsk(HWND page)
{
    DW_Center(GetParent(page), true);
    CheckRadioButton(page, IDR_SEARCH_BY_EMAIL, IDR_SEARCH_BY_NUMBER, IDR_SEARCH_BY_EMAIL);
    EnableMethodFields(page);
}

// Only the checked method's fields are copied; the rest stay zero from the memset in SendRequest,
// which IsEmptySearch then judges.
void ReadRequest(HWND page)
{
    SEARCH_INFO_STRUCT& r = search.request;
    const Method* checked = CheckedMethod(page);
    if (checked->radio == IDR_SEARCH_BY_EMAIL) {
        ReadField(page, IDE_SEARCH_EMAIL, r.email, sizeof r.email);
    } else if (checked->radio == IDR_SEARCH_BY_NAME) {
        ReadFields(page, r, kNameFields);
    } else {
        r.userNumber = static_cast<uint32_t>(ReadNumberField(page, IDE_SEARCH_NUMBER, 9));
    }
}

// Returning -1 keeps the wizard on the ask page with a note. 0 lets it move on once the whole
// request struct has gone out as one SERVER_SEARCH packet.
LONG_PTR SendRequest(HWND page)
{
    std::memset(&search.request, 0, sizeof search.request);
    ReadRequest(page);
    if (IsEmptySearch(search.request)) {
        ShowNote(page, "You must enter information into at least one field.");
        return -1;
    }
    DS_WPacket(search.socket, SERVER_SEARCH, reinterpret_cast<const char*>(&search.request), sizeof search.request);
    return 0;
}

void ClearRequest(HWND)
{
    std::memset(&search.request, 0, sizeof search.request);
}

// Any button click, radios included, re-evaluates which boxes are enabled.
void OnAskCommand(HWND page, WORD, WORD code)
{
    if (code == BN_CLICKED)
        EnableMethodFields(page);
}

// Page 2: the hits as they come, newest on top.
HWND ResultList(HWND page)
{
    return GetDlgItem(page, IDL_RESULTS_LIST);
}

void SetStatus(HWND page, const char* text)
{
    SetDlgItemTextA(page, IDT_RESULTS_STATUS, text);
}

// Stores the page so DeliverSearchReply can reach it, then adds the five columns in kColumns
// order.
void InitResults(HWND page)
{
    search.resultsPage = page;
    HWND list = ResultList(page);
    ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP |
                                                LVS_EX_ONECLICKACTIVATE);
    ListView_SetHoverTime(list, 1000);
    for (int i = 0; i < static_cast<int>(sizeof kColumns / sizeof kColumns[0]); ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        column.cx = kColumns[i].width;
        column.pszText = const_cast<char*>(kColumns[i].title);
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
}

void SetCell(HWND list, int row, int column, const char* text)
{
    LVITEMA cell = {};
    cell.iSubItem = column;
    cell.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&cell));
}

// Each hit is inserted at row 0, so the newest comes first. The other cells are set on the index
// the insert returns, and a failed insert (-1) drops the hit.
void InsertHit(HWND page, const PACKET_DATA& packet)
{
    SEARCH_INFO_STRUCT hit = ReadSearchHit(packet);
    char number[16];
    // 16 bytes hold any 32-bit number in decimal, which is at most 10 digits.
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(hit.userNumber));
    HWND list = ResultList(page);
    LVITEMA row = {};
    row.mask = LVIF_TEXT;
    row.iItem = 0;
    row.pszText = number;
    int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
    if (at < 0)
        return;
    SetCell(list, at, 1, hit.email);
    SetCell(list, at, 2, hit.nickname);
    SetCell(list, at, 3, hit.firstName);
    SetCell(list, at, 4, hit.lastName);
    SetStatus(page, "Status: Receiving search info...");
}

// SERVER_SEARCH_RESULT adds a row; SERVER_SEARCH_DONE enables Back and Finish. Other packet types
// are ignored.
void TakeReply(HWND page, const PACKET_DATA& packet)
{
    if (packet.type == SERVER_SEARCH_RESULT) {
        InsertHit(page, packet);
    } else if (packet.type == SERVER_SEARCH_DONE) {
        OfferButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
        SetStatus(page, "Status: Done searching!");
    }
}

// Walks every selected row. The contact is rebuilt from the cell text, each cell read into 64
// bytes, so longer text is cut short.
void AddSelected(HWND page)
{
    HWND list = ResultList(page);
    char cells[5][64];
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
        for (int column = 0; column < 5; ++column)
            ListView_GetItemText(list, row, column, cells[column], sizeof cells[column]);
        DU_AddUser(ContactFromRow({cells[0], cells[1], cells[2], cells[3], cells[4]}), false);
    }
}

void OnResultsCommand(HWND page, WORD id, WORD code)
{
    if (id == IDB_RESULTS_ADD && code == BN_CLICKED)
        AddSelected(page);
}

// Empties the list each time results are awaited, so hits from an earlier search do not mix with
// new ones.
void AwaitResults(HWND page)
{
    SetStatus(page, "Status: Waiting for search data...");
    ListView_DeleteAllItems(ResultList(page));
}

// Records that Finish was pressed, which RunSearchWizard reports.
LONG_PTR FinishSearch(HWND)
{
    search.finished = true;
    return 0;
}

// The results page starts with Finish disabled until TakeReply sees SERVER_SEARCH_DONE.
const WizardPageRule kPages[] = {
    {IDD_SEARCH_ASK,
     "Welcome to the NUV Search Wizard. Choose a search method to find users to add to your list.",
     {{IDE_SEARCH_NUMBER, 9},
      {IDE_SEARCH_EMAIL, 49},
      {IDE_SEARCH_NICK, 19},
      {IDE_SEARCH_FIRST, 24},
      {IDE_SEARCH_LAST, 24}},
     PSWIZB_NEXT,
     InitAsk,
     ClearRequest,
     nullptr,
     SendRequest,
     nullptr,
     nullptr,
     OnAskCommand,
     nullptr,
     nullptr},
    {IDD_SEARCH_RESULTS,
     "Select the users you would like to add to your contact list and press 'Add'. Press 'Finish' "
     "to exit the wizard.",
     {},
     PSWIZB_DISABLEDFINISH,
     InitResults,
     AwaitResults,
     nullptr,
     nullptr,
     nullptr,
     FinishSearch,
     OnResultsCommand,
     TakeReply,
     nullptr},
};

}  // namespace

// True only when a run took place and ended through Finish.
bool RunSearchWizard(HWND parent, SOCKET serverSocket)
{
    const std::optional<Search> run = RunWizardOnce(search, parent, kPages, serverSocket);
    return run && run->finished;
}

// SendMessageA returns only after the page has handled the reply, so passing the packet's address
// does not outlive the packet.
void DeliverSearchReply(const PACKET_DATA& packet)
{
    // Results of a search the user has gone back from are stale.
    if (search.resultsPage && IsCurrentPage(search.resultsPage))
        SendMessageA(search.resultsPage, WM_ENLIST_REPLY, reinterpret_cast<WPARAM>(&packet), 0);
}
