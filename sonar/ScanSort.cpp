// Sorting the scanner's lists through ListView_SortItems: the item data is a
// row index (servers) or an index into the shown row's players or rules.
#include "ScanSort.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "RowOrder.h"

namespace {

// Passed by address as the sort's lParam; it lives on SortList's stack, and the sort finishes
// before ListView_SortItems returns.
struct SortRun {
    const SpyWindow* spy;
    int column;
    bool ascending;
};

int CALLBACK CompareServerItems(LPARAM a, LPARAM b, LPARAM run)
{
    const SortRun& r = *reinterpret_cast<const SortRun*>(run);
    const ServerRow* first = RowAt(r.spy->state, a);
    const ServerRow* second = RowAt(r.spy->state, b);
    // An item whose row slot is empty compares equal rather than stopping the sort.
    if (!first || !second)
        return 0;
    int order = compareServers(*first, *second, r.column);
    return r.ascending ? order : -order;
}

// The players or the rules of the shown row: the item data is an index into
// the row's list of them.
template <typename Entry, std::vector<Entry> ServerRow::*entries, int (*compare)(const Entry&, const Entry&, int)>
int CALLBACK CompareShownRowItems(LPARAM a, LPARAM b, LPARAM run)
{
    const SortRun& r = *reinterpret_cast<const SortRun*>(run);
    // When RowAt gives no row for shownRow, every pair compares equal.
    const ServerRow* row = RowAt(r.spy->state, r.spy->shownRow);
    if (!row)
        return 0;
    const std::vector<Entry>& list = row->*entries;
    // Indexes beyond the row's current list compare equal instead of being read.
    if (a >= static_cast<LPARAM>(list.size()) || b >= static_cast<LPARAM>(list.size()))
        return 0;
    int order = compare(list[a], list[b], r.column);
    return r.ascending ? order : -order;
}

// One instantiation per list, each choosing the member vector and the comparison function.
const PFNLVCOMPARE ComparePlayerItems = CompareShownRowItems<PlayerEntry, &ServerRow::players, comparePlayers>;
const PFNLVCOMPARE CompareRuleItems = CompareShownRowItems<RuleEntry, &ServerRow::rules, compareRules>;

struct ListOf {
    ScanList* list;
    ListSort* sort;
    PFNLVCOMPARE compare;
};

// The left pane and any other window match none of the three lists and give all-null, which
// callers treat as nothing to sort.
ListOf ListFor(SpyWindow& spy, HWND list)
{
    if (list == spy.servers->handle())
        return {spy.servers.get(), &spy.serverSort, CompareServerItems};
    if (list == spy.players->handle())
        return {spy.players.get(), &spy.playerSort, ComparePlayerItems};
    if (list == spy.rules->handle())
        return {spy.rules.get(), &spy.ruleSort, CompareRuleItems};
    return {nullptr, nullptr, nullptr};
}

void SortList(SpyWindow& spy, const ListOf& list, int column, bool ascending)
{
    // Server columns that serverColumnSorts rejects keep their current order.
    if (list.list == spy.servers.get() && !serverColumnSorts(column))
        return;
    SortRun run = {&spy, column, ascending};
    ListView_SortItems(list.list->handle(), list.compare, reinterpret_cast<LPARAM>(&run));
}

}  // namespace

void SortAsStored(SpyWindow& spy, HWND handle)
{
    ListOf list = ListFor(spy, handle);
    if (!list.list)
        return;
    SettingsFile settings = ScannerSettings();
    // A negative stored column becomes column 0.
    int column = std::max(0, settings.readInt("Scanner", list.sort->columnKey));
    bool ascending = settings.readInt("Scanner", list.sort->directionKey) != 0;
    // Every column's next-click direction becomes the stored direction.
    std::fill(std::begin(list.sort->ascending), std::end(list.sort->ascending), ascending);
    // A stored column beyond this list's columns leaves the order unchanged.
    if (column < list.list->columnCount())
        SortList(spy, list, column, ascending);
}

void OnColumnClick(SpyWindow& spy, HWND list, int column)
{
    ListOf target = ListFor(spy, list);
    if (!target.list || column < 0 || column >= target.list->columnCount())
        return;
    // Sorts in the column's current direction, then flips it so the next click reverses. The
    // stored direction is the one just used: with the flag true the list sorts ascending, 1 is
    // stored and the next click sorts descending.
    bool ascending = target.sort->ascending[column];
    SortList(spy, target, column, ascending);
    target.sort->ascending[column] = !ascending;
    SettingsFile settings = ScannerSettings();
    settings.writeInt("Scanner", target.sort->columnKey, column);
    settings.writeInt("Scanner", target.sort->directionKey, ascending ? 1 : 0);
}
