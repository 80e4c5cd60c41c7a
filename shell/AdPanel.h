// The rotating sponsor bitmap near the top of the main window: numbered ad
// files in the ads folder, shown in turn, with a balloon text and a web
// address to open on a click.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "AdRecord.h"
#include "CBitmap.h"

struct BuiltInAd;

class AdPanel {
public:
    // Writes the info files of the built-in ads 0 to count - 1 anew.
    AdPanel(HWND window, const BuiltInAd* builtIn, size_t count);
    AdPanel(const AdPanel&) = delete;
    AdPanel& operator=(const AdPanel&) = delete;

    // The next ad in turn; back to ad 0 after the first missing bitmap.
    void showNext();
    void paint(HDC dc) const;
    // "text\n\n(address)\n\nClick Now To Jump Here"
    const char* balloonText();
    // Opens the current ad's address in the web browser.
    void click() const;

    int nextAd() const { return next_; }
    // Counts the bitmaps taken up, loaded or not, so a painter can tell
    // the ad changed.
    unsigned shownCount() const { return shown_; }
    // Where painting the current ad reaches: the panel, and the bitmap too
    // when it is larger.
    RECT area() const;
    const AdRecord& record() const { return record_; }

private:
    bool load(int number);
    std::string adPath(int number, const char* suffix) const;

    int next_ = 0;
    unsigned shown_ = 0;
    AdRecord record_ = {};
    std::unique_ptr<CBitmap> bitmap_;
    char folder_[MAX_PATH] = {};
    HWND window_;
    RECT rect_;
    std::string balloon_;
};
