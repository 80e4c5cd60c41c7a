// The scanner window. Rows live in the state's row table; the lists only hold
// row indexes and ask for their texts when they draw.
#include "ScanWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "MenuAtCursor.h"
#include "ScanEngine.h"
#include "ScanMessages.h"
#include "ScanSort.h"
#include "ScanTexts.h"
#include "ScanServerList.h"
#include "Owned.h"
#include "ServerQuery.h"
#include "SpyRes.h"
#include "SpyWindow.h"
#include "codes.h"
#include "facade.h"
#include "iconpack.h"
#include "records.h"

namespace {

// One font for every scanner list and for the progress text, made by CreateScanFont at library
// attach and deleted at detach.
GdiObject<HFONT> g_listFont;
// Set by SetScanInstance and used to open the dialog and its context menu.
HINSTANCE g_instance = nullptr;

// Column i here is sub-item i, the column number that FillItemText and the sort receive.
const ScanColumn kServerColumns[] = {
    {"Server Name", 150, LVCFMT_LEFT}, {"Ping", 40, LVCFMT_CENTER}, {"Address", 90, LVCFMT_LEFT},
    {"Port", 50, LVCFMT_CENTER},       {"Map", 50, LVCFMT_LEFT},    {"Players", 55, LVCFMT_CENTER},
    {"Game", 100, LVCFMT_LEFT},        {"PLoss", 50, LVCFMT_RIGHT},
};
const ScanColumn kPlayerColumns[] = {
    {"Player Name", 150, LVCFMT_LEFT}, {"Frags", 45, LVCFMT_CENTER}, {"Ping", 45, LVCFMT_CENTER}};
const ScanColumn kRuleColumns[] = {{"Rule", 75, LVCFMT_LEFT}, {"Value", 140, LVCFMT_LEFT}};
const ScanColumn kLeftPaneColumns[] = {{"Server Name", 150, LVCFMT_LEFT}};
// Image 0 marks a server that answered and image 1 one that did not, matching kAnsweredImage and
// kNoAnswerImage.
const char* const kServerIcons[] = {"QUAKE2", "DEL"};

const int kAnsweredImage = 0;
const int kNoAnswerImage = 1;
// Sent as dwData with the WM_COPYDATA game details.
const UINT kGameInfoDataId = 1000;

void SetStatus(const ScanState& state, int part, const char* text)
{
    SendMessageA(state.statusBar, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text));
}

void ShowProgress(const ScanState& state)
{
    // Status part 1 is owner-drawn. Setting it again makes the bar send WM_DRAWITEM with
    // PROGRESS_PART_DATA, which DrawProgress paints.
    SendMessageA(state.statusBar, SB_SETTEXTA, 1 | SBT_OWNERDRAW, PROGRESS_PART_DATA);
}

void ShowCounters(const ScanState& state)
{
    char text[64];
    // Part 2 shows text such as 12 Updated (3 TimeOut), and the progress part is redrawn with it.
    snprintf(text, sizeof text, "%d Updated (%d TimeOut)", state.updated, state.timedOut);
    SetStatus(state, 2, text);
    ShowProgress(state);
}

// Clears both detail lists and records index as shownRow, or -1 when RowAt finds no row. Each item
// is a position in the row's players or rules, and the stored sort then applies.
void ShowServerDetails(SpyWindow& spy, LPARAM index)
{
    const ServerRow* row = RowAt(spy.state, index);
    spy.players->clear();
    spy.rules->clear();
    spy.shownRow = row ? static_cast<int>(index) : -1;
    if (!row)
        return;
    for (size_t i = 0; i < row->players.size(); ++i)
        spy.players->append(static_cast<LPARAM>(i), -1);
    for (size_t i = 0; i < row->rules.size(); ++i)
        spy.rules->append(static_cast<LPARAM>(i), -1);
    SortAsStored(spy, spy.players->handle());
    SortAsStored(spy, spy.rules->handle());
}

// The lists are emptied before the rows are deleted, so no list can ask for a freed row's text.
// Emptying the table makes new indexes start again at 0.
void FreeRows(SpyWindow& spy)
{
    spy.servers->clear();
    spy.players->clear();
    spy.rules->clear();
    spy.leftPane->clear();
    spy.shownRow = -1;
    for (ServerRow*& row : spy.state.rows) {
        delete row;
        row = nullptr;
    }
    spy.state.rows.clear();
}

void StartScanning(SpyWindow& spy)
{
    ScanState& state = spy.state;
    // Settings are read afresh for each scan, before StartScan hands them to the coordinator.
    state.settings = LoadScanSettings();
    // The previous scan's rows go first, and the counters restart at zero so progress counts from
    // nothing.
    FreeRows(spy);
    state.updated = 0;
    state.timedOut = 0;
    SetStatus(state, 0, "Scanning...");
    SetStatus(state, 2, "0/0");
    ShowProgress(state);
    // On failure StartScan has already reset scanning, so only the status needs resetting.
    if (!StartScan(state.window, state))
        SetStatus(state, 0, "Ready.");
}

// Starts a scan when none is running. During a scan it only offers to stop it and starts nothing
// new afterwards.
void OnUpdate(SpyWindow& spy)
{
    if (!spy.state.scanning) {
        StartScanning(spy);
        return;
    }
    if (MessageBoxA(spy.state.window, "Scan still in progress.. Stop scan?", "Scan In Progress",
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
        RequestStop(spy.state);
}

void OnStop(SpyWindow& spy)
{
    if (!spy.state.scanning)
        return;
    // OnScanEnded reads this reason to show Stopped. instead of sorting and showing Done!.
    spy.state.stopReason = STOP_BY_USER;
    RequestStop(spy.state);
}

// Copies the row into the fixed GAME_INFO record. After the memset, copying size minus one keeps
// each name terminated and cuts longer ones.
void FillGameInfo(const ServerRow& row, GAME_INFO& info)
{
    memset(&info, 0, sizeof info);
    info.serverAddress = row.ipAddress;
    info.serverPort = row.port;
    strncpy(info.serverName, row.name.c_str(), sizeof info.serverName - 1);
    strncpy(info.mapName, row.map.c_str(), sizeof info.mapName - 1);
    strncpy(info.gameName, row.game.c_str(), sizeof info.gameName - 1);
    info.ping = static_cast<int32_t>(row.ping);
    info.maxPlayers = row.maxClients;
    info.players = row.playerCount;
}

void ReadOrNone(const SettingsFile& settings, const char* key, char* out, unsigned long size)
{
    // When the key cannot be read, the value becomes NONE.
    if (!settings.read("Quake II", key, out, size))
        snprintf(out, size, "NONE");
}

void OnLaunch(SpyWindow& spy)
{
    // Only an item that is both selected and focused is launched.
    int item = ListView_GetNextItem(spy.servers->handle(), -1, LVNI_SELECTED | LVNI_FOCUSED);
    if (item < 0)
        return;
    LVITEMA query = {};
    query.mask = LVIF_PARAM;
    query.iItem = item;
    ListView_GetItem(spy.servers->handle(), &query);
    const ServerRow* row = RowAt(spy.state, query.lParam);
    if (!row)
        return;
    SettingsFile settings = ScannerSettings();
    char folder[MAX_PATH], file[MAX_PATH], parameters[160];
    ReadOrNone(settings, "dir", folder, sizeof folder);
    ReadOrNone(settings, "file", file, sizeof file);
    // Runs the program named by file in folder dir, both from section Quake II, with +connect
    // address:port. ShellExecute values of 32 or below mean it failed.
    snprintf(parameters, sizeof parameters, "+connect %s:%d", row->address.c_str(), row->port);
    HINSTANCE started = ShellExecuteA(spy.state.window, "open", file, parameters, folder, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(started) <= 32) {
        char text[MAX_PATH + 32];
        snprintf(text, sizeof text, "Error executing %s", file);
        MessageBoxA(spy.state.window, text, "NUV", MB_OK);
        return;
    }
    GAME_INFO info;
    FillGameInfo(*row, info);
    COPYDATASTRUCT copy = {kGameInfoDataId, sizeof info, &info};
    // The launched server's details go to the window of class NUV1, which is looked up by class
    // name at each launch.
    SendMessageA(FindWindowA("NUV1", nullptr), WM_COPYDATA, reinterpret_cast<WPARAM>(spy.state.window),
                 reinterpret_cast<LPARAM>(&copy));
}

// Stores the outer window rectangle as x, y, w and h in section Scanner, where PlaceWindow reads
// it back.
void SavePlacement(HWND window)
{
    RECT place;
    GetWindowRect(window, &place);
    SettingsFile settings = ScannerSettings();
    settings.writeInt("Scanner", "x", place.left);
    settings.writeInt("Scanner", "y", place.top);
    settings.writeInt("Scanner", "w", place.right - place.left);
    settings.writeInt("Scanner", "h", place.bottom - place.top);
}

// Runs on SCAN_ENDED, clearing the scan flags and the stop reason before acting on that reason.
// Only a scan with no stop reason is sorted by the stored column. A stop to close posts IDM_EXIT,
// which now closes because scanning is false.
void OnScanEnded(SpyWindow& spy)
{
    ScanState& state = spy.state;
    state.scanning = false;
    state.stopPending = false;
    StopReason reason = state.stopReason;
    state.stopReason = STOP_NONE;
    if (reason == STOP_BY_USER) {
        SetStatus(state, 0, "Stopped.");
    } else if (reason == STOP_TO_CLOSE) {
        SetStatus(state, 0, "Exiting...");
        PostMessageA(state.window, WM_COMMAND, IDM_EXIT, 0);
    } else {
        SortAsStored(spy, spy.servers->handle());
        SetStatus(state, 0, "Done!");
    }
}

// A new row takes the first empty slot of the table.
void OnQueryDone(SpyWindow& spy, ServerQuery* query)
{
    ScanState& state = spy.state;
    // The window thread is the query's last owner, so it deletes the query once its outcome has
    // become a row.
    ServerRow* row = new ServerRow(buildServerRow(query->outcome()));
    delete query;
    auto slot = std::find(state.rows.begin(), state.rows.end(), nullptr);
    // Computed before any push_back, so an appended row gets the old size as its index: with 3
    // full slots, the new row gets index 3.
    size_t index = slot - state.rows.begin();
    if (slot == state.rows.end())
        state.rows.push_back(row);
    else
        *slot = row;
    if (row->answered())
        ++state.updated;
    else
        ++state.timedOut;
    // The item's data is the row index that texts, sorting and selection look up through RowAt.
    spy.servers->append(static_cast<LPARAM>(index), row->answered() ? kAnsweredImage : kNoAnswerImage);
    ShowCounters(state);
}

void DrawProgress(const SpyWindow& spy, const DRAWITEMSTRUCT* draw)
{
    const ScanState& state = spy.state;
    // The fraction of counted list lines handled so far: 30 of 120 gives 0.25, a quarter-width bar
    // and 25.00%. With no lines counted it stays 0.
    double done = state.listLines > 0 ? static_cast<double>(state.updated + state.timedOut) / state.listLines : 0.0;
    RECT bar = draw->rcItem;
    // The bar is clamped to the part's width when more servers come back than lines were counted.
    bar.right = bar.left + static_cast<LONG>(std::min(done, 1.0) * (draw->rcItem.right - draw->rcItem.left));
    FillRect(draw->hDC, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    char text[32];
    snprintf(text, sizeof text, "%.2f%%", done * 100);
    // The DC's font, background mode and text colour are restored afterwards.
    HGDIOBJ oldFont = SelectObject(draw->hDC, g_listFont.get());
    int oldMode = SetBkMode(draw->hDC, TRANSPARENT);
    COLORREF oldColour = SetTextColor(draw->hDC, RGB(255, 255, 0));
    DrawTextA(draw->hDC, text, -1, &bar, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    SetTextColor(draw->hDC, oldColour);
    SetBkMode(draw->hDC, oldMode);
    SelectObject(draw->hDC, oldFont);
}

// The left pane takes a quarter of the width. Of the rest, the server list sits on top, and the
// player and rule lists share the lower 40 percent above the status strip. For 800x600 that gives
// x 200, bottom 580, a 232, and lower lists 299 wide.
void Layout(const SpyWindow& spy, int width, int height)
{
    const ScanState& state = spy.state;
    SendMessageA(state.toolbar, TB_AUTOSIZE, 0, 0);
    RECT bar;
    GetWindowRect(state.toolbar, &bar);
    // The lists start at the toolbar's height less two.
    int top = (bar.bottom - bar.top) - 2;
    int bottom = height - 20;
    int x = width * 25 / 100;
    int a = bottom * 40 / 100;
    int half = (width - x) / 2;
    MoveWindow(state.serverList, x, top, width - x, bottom - a - top - 2, TRUE);
    MoveWindow(state.playerList, x, bottom - a, half - 1, a, TRUE);
    MoveWindow(state.ruleList, width - half + 1, bottom - a, half - 1, a, TRUE);
    MoveWindow(state.leftPane, 0, top, x - 2, bottom - top, TRUE);
    MoveWindow(state.statusBar, 0, bottom, width, 30, TRUE);
    // The status parts end at a quarter, three quarters and the full width.
    int parts[3] = {width / 4, width / 4 + width / 2, width};
    SendMessageA(state.statusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
    // Setting new parts needs the owner-drawn progress part to be set again.
    ShowProgress(state);
    DW_ReRound(state.window);
}

HWND CreateToolbar(HWND window)
{
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                                   WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0,
                                   window, reinterpret_cast<HMENU>(IDC_TOOLBAR), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The icons follow the order of the buttons' image indexes. DEL is loaded twice, for Stop and
    // Delete List.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 7, 1);
    for (const char* name : {"LAUNCH", "CHECK", "PREFS", "DEL", "OFF", "ADD", "DEL"})
        ImageList_AddIcon(images, DR_Icon(name));
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    // The labels form a double-null-terminated list, and each button's last field picks its label
    // by position.
    SendMessageA(toolbar, TB_ADDSTRINGA, 0,
                 reinterpret_cast<LPARAM>("Launch\0Update\0Options\0Stop\0Exit\0Add List\0Delete List\0"));
    const TBBUTTON buttons[] = {
        {0, IDM_LAUNCH, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {1, IDM_UPDATE, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 1},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {2, IDM_OPTIONS, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 2},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {3, IDM_STOP, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 3},
        {4, IDM_EXIT, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 4},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {5, IDM_ADD_LIST, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 5},
        {6, IDM_DELETE_LIST, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 6},
    };
    SendMessageA(toolbar, TB_ADDBUTTONSA, sizeof buttons / sizeof buttons[0], reinterpret_cast<LPARAM>(buttons));
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    return toolbar;
}

void PlaceWindow(HWND window)
{
    SettingsFile settings = ScannerSettings();
    int x = settings.readInt("Scanner", "x");
    int y = settings.readInt("Scanner", "y");
    int w = settings.readInt("Scanner", "w");
    int h = settings.readInt("Scanner", "h");
    // The stored placement is used unless a coordinate is negative or a size is below 20.
    // Otherwise the window gets 640x480 and is centred.
    if (x < 0 || y < 0 || w < 20 || h < 20) {
        SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
        DW_Center(window, true);
        return;
    }
    MoveWindow(window, x, y, w, h, TRUE);
}

// The count is the progress bar's denominator, taken once when the window opens; a missing file
// gives 0.
int CountListLines()
{
    FILE* file = fopen(kServerListFile, "rb");
    if (!file)
        return 0;
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    fclose(file);
    return countServerLines(bytes.data(), bytes.size());
}

LRESULT OnNotify(HWND window, SpyWindow& spy, NMHDR* header)
{
    // Texts and header clicks are handled for every list. Selection, double-clicks, right-clicks
    // and custom drawing matter only for the server list.
    bool serverList = header->hwndFrom == spy.servers->handle();
    switch (header->code) {
    case LVN_GETDISPINFOA:
        FillItemText(spy, reinterpret_cast<NMLVDISPINFOA*>(header));
        return 0;
    case LVN_COLUMNCLICK:
        OnColumnClick(spy, header->hwndFrom, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        return 0;
    case LVN_ITEMCHANGED:
        // Only a newly selected item updates the detail lists; a deselection leaves them as they
        // are.
        if (serverList && (reinterpret_cast<NMLISTVIEW*>(header)->uNewState & LVIS_SELECTED))
            ShowServerDetails(spy, reinterpret_cast<NMLISTVIEW*>(header)->lParam);
        return 0;
    case NM_DBLCLK:
        if (serverList)
            OnLaunch(spy);
        return 0;
    case NM_RCLICK:
        if (serverList)
            ShowMenuAtCursor(g_instance, IDM_SPY, window);
        return 0;
    case NM_CUSTOMDRAW:
        // The prepaint result must be returned for the per-item stage to follow.
        if (serverList)
            return ColourServerRow(spy, reinterpret_cast<NMLVCUSTOMDRAW*>(header));
        return 0;
    }
    return 0;
}

// One scanner window; it owns its state and, through it, the scan.
class ScanWindow final : public DialogBase {
public:
    // Only parent and game are known here; onInit fills in the rest once the dialog window exists.
    ScanWindow(HWND parent, int game)
    {
        spy_.state.parent = parent;
        spy_.state.game = game;
    }

private:
    bool onInit() override;
    Reply onCommand(WORD id, WORD code, HWND control) override;
    Reply onNotify(NMHDR& header) override { return OnNotify(window(), spy_, &header); }
    void onDestroy() override;
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void closeUnlessScanning();

    SpyWindow spy_;
};

bool ScanWindow::onInit()
{
    HWND window = this->window();
    SpyWindow* spy = &spy_;
    ScanState& state = spy->state;
    state.window = window;
    DW_NewDlg(window, this, nullptr, nullptr);
    state.stopReason = STOP_NONE;
    state.toolbar = CreateToolbar(window);
    state.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "Ready.", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                      window, nullptr, GetModuleHandleA(nullptr), nullptr);
    state.serverList = GetDlgItem(window, IDC_SERVER_LIST);
    state.playerList = GetDlgItem(window, IDC_PLAYER_LIST);
    state.ruleList = GetDlgItem(window, IDC_RULE_LIST);
    state.leftPane = GetDlgItem(window, IDC_LEFT_PANE);
    // These counts must match the arrays above: 8 server columns and 2 server icons.
    spy->servers.reset(new ScanList(state.serverList, kServerColumns, 8, kServerIcons, 2, g_listFont.get()));
    spy->players.reset(new ScanList(state.playerList, kPlayerColumns, 3, nullptr, 0, g_listFont.get()));
    spy->rules.reset(new ScanList(state.ruleList, kRuleColumns, 2, nullptr, 0, g_listFont.get()));
    spy->leftPane.reset(new ScanList(state.leftPane, kLeftPaneColumns, 1, nullptr, 0, g_listFont.get()));
    SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(DR_Icon("SPY")));
    // The line count is taken once per window, not once per scan.
    state.listLines = CountListLines();
    if (state.game == STATUS_QUAKE2)
        SetWindowTextA(window, "(NUV) Quake2 Scanner");
    PlaceWindow(window);
    RECT client;
    GetClientRect(window, &client);
    // Laid out with the client size that PlaceWindow produced.
    Layout(*spy, client.right, client.bottom);
    SetStatus(state, 0, "Ready.");
    return true;
}

// A scan under way must stop first: the user may ask for that here, and the
// window then closes when the scan has ended.
void ScanWindow::closeUnlessScanning()
{
    if (spy_.state.scanning) {
        if (MessageBoxA(window(),
                        "Scan still in progress! You need to stop the scan before you can exit.\n\nStop scan?",
                        "Scan In Progress", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // With STOP_TO_CLOSE, OnScanEnded posts IDM_EXIT, which returns here with scanning
            // false.
            spy_.state.stopReason = STOP_TO_CLOSE;
            RequestStop(spy_.state);
        }
        return;
    }
    // The placement is saved only on a close made while idle.
    SavePlacement(window());
    close();
}

// Also when destroyed without a close, as the program ends with the window
// open: the scan's threads must be gone before the library is.
void ScanWindow::onDestroy()
{
    // The threads are joined before the rows are freed, since they may still send finished queries
    // to this window while ending.
    StopScanAndWait(spy_.state);
    FreeRows(spy_);
    DW_CloseDlg(window());
}

DialogBase::Reply ScanWindow::onCommand(WORD id, WORD, HWND)
{
    switch (id) {
    case IDM_LAUNCH:
    case IDM_MENU_LAUNCH:
        OnLaunch(spy_);
        break;
    case IDM_UPDATE:
        OnUpdate(spy_);
        break;
    case IDM_STOP:
    case IDM_MENU_STOP:
        OnStop(spy_);
        break;
    case IDM_EXIT:
    case IDM_MENU_EXIT:
    case IDCANCEL:
        closeUnlessScanning();
        break;
    case IDM_OPTIONS:
    case IDM_ADD_LIST:
    case IDM_DELETE_LIST:
        MessageBoxA(window(), "Not yet implemented", "NUV", MB_OK);
        break;
    }
    return 0;
}

DialogBase::Reply ScanWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case SCAN_STOP_PENDING:
        // The engine's threads send this before and after each exchange.
        return spy_.state.stopPending;
    case SCAN_QUERY_DONE:
        OnQueryDone(spy_, reinterpret_cast<ServerQuery*>(wParam));
        return 0;
    case SCAN_ENDED:
        OnScanEnded(spy_);
        return 0;
    case WM_SIZE:
        Layout(spy_, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DRAWITEM:
        if (reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemData == PROGRESS_PART_DATA)
            DrawProgress(spy_, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        // Every owner-draw request is reported as handled, though only the progress part is
        // painted.
        return TRUE;
    default:
        return std::nullopt;
    }
}

}  // namespace

void SetScanInstance(HINSTANCE instance)
{
    g_instance = instance;
}

void CreateScanFont()
{
    g_listFont.reset(CreateFontA(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial"));
}

void DeleteScanFont()
{
    g_listFont.reset();
}

void OpenScanWindow(HWND parent, int game)
{
    // Common controls are registered once per process, when the first window opens.
    static const BOOL commonControls = [] {
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        return InitCommonControlsEx(&classes);
    }();
    (void)commonControls;
    auto* scanner = new ScanWindow(parent, game);
    // When openClassed fails, the object is deleted here.
    if (!DialogBase::openClassed<SPY_INIT>(scanner, g_instance, IDD_SPY))
        delete scanner;
}
