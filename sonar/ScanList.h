// One of the scanner's four report lists: black with green text, full-row
// select, texts given on demand. It owns its small image list.
#pragma once

#include <windows.h>
#include <commctrl.h>

struct ScanColumn {
    const char* header;
    int width;
    int format;  // LVCFMT_LEFT, LVCFMT_CENTER or LVCFMT_RIGHT
};

class ScanList {
public:
    ScanList(HWND list, const ScanColumn* columns, int columnCount, const char* const* icons, int iconCount,
             HFONT font);
    ~ScanList();
    ScanList(const ScanList&) = delete;
    ScanList& operator=(const ScanList&) = delete;

    HWND handle() const { return list_; }
    void append(LPARAM data, int image);
    void clear();
    int columnCount() const { return columnCount_; }

private:
    HWND list_;
    HIMAGELIST images_;
    int columnCount_;
};
