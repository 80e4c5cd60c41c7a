/*
 * Loads a skin's three bitmaps from the skins folder under the start-up directory and paints them
 * as the top, a tiled middle and the bottom of a background. listSkins takes each .bmp name up to
 * its last dash as a skin name, kept once regardless of case, so the T, M and B files of one skin
 * list it once.
 */
#include "Skin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Owned.h"

namespace {

// Enumerates the files of one folder pattern, closing the search at the end.
class FileSearch {
public:
    // data_ is declared before handle_, so it is already initialised when FindFirstFileA fills it
    // here.
    explicit FileSearch(const char* pattern) : handle_(FindFirstFileA(pattern, &data_)) {}

    // The next file name, or null at the end.
    const char* next()
    {
        if (!handle_)
            return nullptr;
        // The first call returns the entry FindFirstFileA already filled; each later call
        // advances.
        if (started_ && !FindNextFileA(handle_.get(), &data_))
            return nullptr;
        started_ = true;
        return data_.cFileName;
    }

private:
    WIN32_FIND_DATAA data_ = {};
    OwnedFind handle_;
    bool started_ = false;
};

constexpr size_t kMaxNameLength = 99;

}  // namespace

Skin::Skin()
{
    GetCurrentDirectoryA(sizeof folder_, folder_);
}

bool Skin::load(const char* name)
{
    std::snprintf(name_, sizeof name_, "%s", name);
    const struct {
        CBitmap& bitmap;
        char part;
    } parts[] = {{top_, 'T'}, {middle_, 'M'}, {bottom_, 'B'}};
    for (const auto& part : parts) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%s\\skins\\%s-%c", folder_, name_, part.part);
        if (!part.bitmap.load(path, true))
            return false;
    }
    return true;
}

void Skin::paint(HWND window, HDC dc) const
{
    RECT client;
    GetClientRect(window, &client);
    paint(dc, client.bottom - client.top);
}

void Skin::paint(HDC dc, int clientHeight) const
{
    top_.paint(dc, 0, 0);
    // Rounding down with the <= loop covers the gap. E.g. height 300, top 50, bottom 40, middle 60
    // gives tiles = 3, so four tiles land at 50, 110, 170 and 230, and the bottom at 260 overdraws
    // the last.
    const int tiles = (clientHeight - bottom_.height() - top_.height()) / middle_.height();
    for (int i = 0; i <= tiles; ++i)
        middle_.paint(dc, 0, top_.height() + i * middle_.height());
    bottom_.paint(dc, 0, clientHeight - bottom_.height());
}

void Skin::listSkins()
{
    names_.clear();
    char pattern[MAX_PATH];
    std::snprintf(pattern, sizeof pattern, "%s\\skins\\*.bmp", folder_);
    FileSearch search(pattern);
    while (const char* file = search.next()) {
        const char* dash = std::strrchr(file, '-');
        if (!dash)
            continue;
        std::string name(file, dash);
        // Names are cut to 99 characters, the most that name_ holds with its NUL.
        name.resize(std::min(name.size(), kMaxNameLength));
        bool known = false;
        for (const std::string& listed : names_)
            known = known || lstrcmpiA(listed.c_str(), name.c_str()) == 0;
        if (!known)
            names_.push_back(name);
    }
}
