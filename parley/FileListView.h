// The file queue's list view in the two offer dialogs: black and green,
// texts given only when shown, item data the entry's queue slot, sorted by
// a click on a column.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

struct TransferSession;

class FileListView {
public:
    // `withFolder`: the sender's columns, which include "In Folder".
    FileListView(HWND list, bool withFolder);
    virtual ~FileListView();
    FileListView(const FileListView&) = delete;
    FileListView& operator=(const FileListView&) = delete;

    HWND handle() const { return list_; }
    void insert(int slot, int icon);
    int count() const;
    // Removes the selected items; their slots go to `slots`.
    void removeSelected(std::vector<int>* slots);
    void clear();
    // Hidden while many items come or go, so it is not repainted for each.
    void setVisible(bool visible);

    // LVN_GETDISPINFO and LVN_COLUMNCLICK.
    void onNotify(const NMHDR* header, const TransferSession& session);

private:
    void fillCell(NMLVDISPINFOA* info, const TransferSession& session) const;
    void sort(int column, const TransferSession& session);

    HWND list_;
    bool withFolder_;
};
