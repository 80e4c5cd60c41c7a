// The Comm Log dialog's three list views (outgoing, incoming, all) over one
// entry table: columns, icons and colours, texts supplied on demand, and
// incoming rows drawn yellow. Items carry their entry's slot as data.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "LogEntryTable.h"

enum LogTab { TAB_INCOMING = 0, TAB_OUTGOING = 1, TAB_DIALOG = 2 };

class CommLogViews {
public:
    // Sets up the lists of the dialog's template; owns their shared icons.
    explicit CommLogViews(HWND dialog);
    ~CommLogViews();
    CommLogViews(const CommLogViews&) = delete;
    CommLogViews& operator=(const CommLogViews&) = delete;

    // Newest entry at the top of each list.
    void fill(const LogEntryTable& entries);
    void empty();
    // Shows the tab's list and hides the other two.
    void show(LogTab tab);
    HWND listOf(LogTab tab) const;
    // Takes the entry's items out of every list.
    void removeSlot(size_t slot);
    void place(int x, int y, int width, int height);

    // WM_NOTIFY from one of the lists: on-demand texts and row colours.
    // False when the notification is not one of these.
    bool answer(NMHDR& header, const LogEntryTable& entries, LRESULT* result) const;

private:
    void setUp(HWND list);
    void insert(HWND list, const LogEntry& entry, size_t slot);

    HWND outgoing_;
    HWND incoming_;
    HWND all_;
    HIMAGELIST icons_;
};
