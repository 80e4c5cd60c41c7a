// The icon in the notification area: shows the own status and blinks while
// an event waits.
#pragma once

#include <windows.h>

#include <string>

// What the icon shows for a status: the icon name and the tip, which holds
// the own user number. False for a status that leaves the icon as it is.
struct TrayLook {
    const char* icon;
    std::string tip;
};
bool TrayLookFor(unsigned status, long ownNumber, TrayLook& look);

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void add(HWND window);
    void update(const char* iconName, const char* format, ...);
    void showStatus(unsigned status, long ownNumber);
    // One tick of the blink timer; `status` is shown again when the blinking ends.
    void blink(unsigned status, long ownNumber);

private:
    static constexpr UINT kId = 10;
    HWND window_ = nullptr;
    bool phase_ = false;
    bool restored_ = true;
    char tip_[300] = {};
};
