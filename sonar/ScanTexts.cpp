// The lists' texts come from the rows on demand, so a list never holds a copy
// that could go stale.
#include "ScanTexts.h"

#include <cstdio>

#include "RowOrder.h"

namespace {

// Writes one server column's text into the list's buffer. Unmatched columns leave it empty, as
// does the players column when maxClients is zero.
void ServerText(const ScanState& state, const ServerRow& row, int column, char* out, int size)
{
    switch (column) {
    case SERVER_NAME:
        snprintf(out, size, "%s", row.name.c_str());
        break;
    case SERVER_PING:
        snprintf(out, size, "%lu", row.ping);
        break;
    case SERVER_ADDRESS:
        snprintf(out, size, "%s", dottedAddress(row.ipAddress).c_str());
        break;
    case SERVER_PORT:
        snprintf(out, size, "%d", row.port);
        break;
    case SERVER_MAP:
        snprintf(out, size, "%s", row.map.c_str());
        break;
    case SERVER_PLAYERS:
        if (row.maxClients != 0)
            snprintf(out, size, "%.2d/%.2d", row.playerCount, row.maxClients);
        break;
    case SERVER_GAME:
        snprintf(out, size, "%s", row.game.c_str());
        break;
    case SERVER_LOSS:
        // The loss text depends on how many requests the current settings send to each server.
        snprintf(out, size, "%s", lossText(row.lost, state.settings.requestsPerServer).c_str());
        break;
    }
}

}  // namespace

void FillItemText(SpyWindow& spy, NMLVDISPINFOA* info)
{
    // Only text requests with room for at least one character are answered.
    if (!(info->item.mask & LVIF_TEXT) || info->item.cchTextMax <= 0)
        return;
    char* out = info->item.pszText;
    int size = info->item.cchTextMax;
    // Cleared first so that any path writing nothing shows a blank cell.
    out[0] = '\0';
    HWND list = info->hdr.hwndFrom;
    int column = info->item.iSubItem;
    // Server items carry a row index; player and rule items carry an index into the shown row's
    // players or rules.
    if (list == spy.servers->handle()) {
        if (const ServerRow* row = RowAt(spy.state, info->item.lParam))
            ServerText(spy.state, *row, column, out, size);
        return;
    }
    const ServerRow* row = RowAt(spy.state, spy.shownRow);
    LPARAM index = info->item.lParam;
    if (!row || index < 0)
        return;
    if (list == spy.players->handle() && index < static_cast<LPARAM>(row->players.size())) {
        const PlayerEntry& player = row->players[index];
        if (column == 0)
            snprintf(out, size, "%s", player.name);
        if (column == 1)
            snprintf(out, size, "%d", player.frags);
        if (column == 2)
            snprintf(out, size, "%d", player.ping);
    } else if (list == spy.rules->handle() && index < static_cast<LPARAM>(row->rules.size())) {
        // Column 0 shows the rule's key; any other column shows its value.
        snprintf(out, size, "%s", column == 0 ? row->rules[index].key : row->rules[index].value);
    }
}

LRESULT ColourServerRow(SpyWindow& spy, NMLVCUSTOMDRAW* draw)
{
    // Asking for per-item notifications is what makes the item stage below run.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const ServerRow* row = RowAt(spy.state, draw->nmcd.lItemlParam);
        // Rows of servers that did not answer are drawn in red; the rest keep the list's green.
        if (row && !row->answered())
            draw->clrText = RGB(255, 0, 0);
    }
    return CDRF_DODEFAULT;
}
