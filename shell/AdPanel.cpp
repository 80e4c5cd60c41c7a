/*
 * Shows numbered sponsor bitmaps from an ads folder under the directory that was current at
 * construction, one after another. The constructor rewrites the info file of each built-in ad.
 * showNext loads the next number, falls back to ad 0 when that fails, and invalidates the area
 * painted. paint draws the bitmap one pixel inside the panel rectangle, while balloonText and
 * click use the record read for the last ad loaded.
 */
#include "AdPanel.h"

#include <shellapi.h>

#include <cstdio>

#include "BinaryFile.h"
#include "BuiltInAds.h"
#include "MainLayout.h"

namespace {
constexpr int kLastAdNumber = 999;
}

AdPanel::AdPanel(HWND window, const BuiltInAd* builtIn, size_t count) : window_(window), rect_(MainLayout::kAdPanel)
{
    GetCurrentDirectoryA(sizeof folder_, folder_);
    for (size_t i = 0; i < count; ++i) {
        const AdRecord record = MakeAdRecord(builtIn[i].address, builtIn[i].text);
        BinaryFile file;
        if (file.open(adPath(static_cast<int>(i), "i").c_str(), BinaryFile::Mode::CreateAlways))
            file.write(&record, sizeof record);
    }
}

std::string AdPanel::adPath(int number, const char* suffix) const
{
    char path[MAX_PATH];
    // For folder "C:\NUV", number 7 and suffix "i" this gives "C:\NUV\ads\ad007.adi"; an empty
    // suffix gives the bitmap "ad007.ad".
    std::snprintf(path, sizeof path, "%s\\ads\\ad%.3d.ad%s", folder_, number, suffix);
    return path;
}

bool AdPanel::load(int number)
{
    // The old bitmap is dropped before loading, so after a failed load paint draws nothing.
    bitmap_ = std::make_unique<CBitmap>();
    ++shown_;  // even when it fails to load: then nothing shows
    if (number > kLastAdNumber || !bitmap_->load(adPath(number, "").c_str(), false))
        return false;
    BinaryFile info;
    if (info.open(adPath(number, "i").c_str(), BinaryFile::Mode::ReadExisting)) {
        info.read(&record_, sizeof record_);
        TerminateAdRecord(record_);
    }
    // An ad without an address counts as a failed load, which sends showNext back to ad 0.
    return record_.address[0] != '\0';
}

void AdPanel::showNext()
{
    if (!load(next_)) {
        // When ad 0 itself fails there is nothing to show; next_ stays 0 and nothing is
        // invalidated.
        if (next_ == 0)
            return;
        next_ = 0;
        if (!load(next_))
            return;
    }
    const RECT reach = area();
    InvalidateRect(window_, &reach, FALSE);
    // next_ advances only after a successful load.
    ++next_;
}

void AdPanel::paint(HDC dc) const
{
    if (bitmap_)
        bitmap_->paint(dc, rect_.left + 1, rect_.top + 1);
}

RECT AdPanel::area() const
{
    RECT reach = rect_;
    if (bitmap_ && bitmap_->loaded()) {
        const RECT drawn = {rect_.left + 1, rect_.top + 1, rect_.left + 1 + bitmap_->width(),
                            rect_.top + 1 + bitmap_->height()};
        // The bitmap may be larger than the panel, so the union makes sure the whole drawn part is
        // repainted.
        UnionRect(&reach, &rect_, &drawn);
    }
    return reach;
}

const char* AdPanel::balloonText()
{
    char text[sizeof record_ + 64];
    std::snprintf(text, sizeof text, "%s\n\n(%s)\n\nClick Now To Jump Here", record_.text, record_.address);
    // The text is kept in a member, so the returned pointer stays valid until the next call.
    balloon_ = text;
    return balloon_.c_str();
}

void AdPanel::click() const
{
    if (record_.address[0])
        ShellExecuteA(nullptr, "open", record_.address, nullptr, nullptr, SW_SHOWNORMAL);
}
