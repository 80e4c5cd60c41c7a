// The state record of one scanner window and the small lookups its parts
// share: the window itself, its sorting and its list texts.
#pragma once

#include <windows.h>

#include <memory>

#include "ScanList.h"
#include "ScanState.h"
#include "SettingsFile.h"

// The sort settings of one list: its keys in section "Scanner" and the
// direction flag of every column, ascending at first.
struct ListSort {
    const char* columnKey;
    const char* directionKey;
    bool ascending[8];
};

struct SpyWindow {
    ScanState state;
    std::unique_ptr<ScanList> servers, players, rules, leftPane;
    ListSort serverSort = {"SortServers", "SortServersD", {true, true, true, true, true, true, true, true}};
    ListSort playerSort = {"SortUsers", "SortUsersD", {true, true, true}};
    ListSort ruleSort = {"SortRules", "SortRulesD", {true, true}};
    int shownRow = -1;  // the row whose players and rules are listed
};

inline SettingsFile ScannerSettings()
{
    return SettingsFile("NUV");
}

// The row behind a list item's data; null for an empty or unknown slot.
inline const ServerRow* RowAt(const ScanState& state, LPARAM index)
{
    if (index < 0 || index >= static_cast<LPARAM>(state.rows.size()))
        return nullptr;
    return state.rows[index];
}
