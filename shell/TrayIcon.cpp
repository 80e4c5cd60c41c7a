/*
 * Keeps one notification-area icon for the main window. add registers it with the shell so its
 * clicks arrive as WM_NUV_TRAY, then shows the offline look; every later change goes through
 * update, which loads the named 16×16 icon, formats the tip and sends NIM_MODIFY. showStatus turns
 * a status into an icon and tip through kStatusLooks. blink alternates between the event icon and
 * "Blank" while an event waits, then restores the status look once. The destructor removes the
 * icon only if add ran.
 */
#include "TrayIcon.h"

#include <shellapi.h>

#include <cstdarg>
#include <cstdio>

#include "MainWindowMessages.h"
#include "codes.h"
#include "iconpack.h"
#include "roster.h"

namespace {

// Each call starts from a zeroed record that carries only size, window and id, the pair the shell
// uses to find the icon.
NOTIFYICONDATAA iconData(HWND window, UINT id)
{
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;  // the 88-byte record every shell knows
    data.hWnd = window;
    data.uID = id;
    return data;
}

struct StatusLook {
    unsigned status;
    const char* icon;
    const char* tipFormat;
};

constexpr StatusLook kStatusLooks[] = {
    {STATUS_OFFLINE, "Off", "NUV (Offline)"},
    {STATUS_CONNECTING, "Off", "NUV (Connecting)"},
    {STATUS_ONLINE, "On", "NUV (Online) [%ld]"},
    {STATUS_AWAY, "Away", "NUV (Away) [%ld]"},
    {STATUS_NA, "NA", "NUV (N/A) [%ld]"},
    {STATUS_QUAKE2, "Quake2", "NUV (Quake2) [%ld]"},
    {STATUS_QUAKE, "Quake", "NUV (Quake) [%ld]"},
    {STATUS_UNREAL, "Unreal", "NUV (Unreal) [%ld]"},
    {STATUS_SUBSPACE, "Subspace", "NUV (Subspace) [%ld]"},
    {STATUS_TANARUS, "Tanarus", "NUV (Tanarus) [%ld]"},
    {STATUS_FIRETEAM, "Fireteam", "NUV (Fireteam) [%ld]"},
};

}  // namespace

bool TrayLookFor(unsigned status, long ownNumber, TrayLook& look)
{
    for (const StatusLook& entry : kStatusLooks) {
        if (entry.status != status)
            continue;
        char tip[500];
        // Formats without %ld leave ownNumber unused; STATUS_ONLINE with 42 gives "NUV (Online)
        // [42]".
        std::snprintf(tip, sizeof tip, entry.tipFormat, ownNumber);
        look = {entry.icon, tip};
        return true;
    }
    // A status missing from the table leaves look untouched and the icon unchanged.
    return false;
}

void TrayIcon::add(HWND window)
{
    window_ = window;
    NOTIFYICONDATAA data = iconData(window_, kId);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_NUV_TRAY;
    Shell_NotifyIconA(NIM_ADD, &data);
    update("Off", "NUV");
}

TrayIcon::~TrayIcon()
{
    // Without add there is no icon to remove.
    if (!window_)
        return;
    NOTIFYICONDATAA data = iconData(window_, kId);
    Shell_NotifyIconA(NIM_DELETE, &data);
}

void TrayIcon::update(const char* iconName, const char* format, ...)
{
    // Calls made before add change nothing.
    if (!window_)
        return;
    char tip[500];
    va_list args;
    va_start(args, format);
    vsnprintf(tip, sizeof tip, format, args);
    va_end(args);

    NOTIFYICONDATAA data = iconData(window_, kId);
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = static_cast<HICON>(DR_Image(iconName, IMAGE_ICON, 16, 16, 0));
    // At most 63 characters of the tip are kept, plus the terminator, to fit the 64-byte szTip of
    // this record size.
    lstrcpynA(data.szTip, tip, 64);
    Shell_NotifyIconA(NIM_MODIFY, &data);
    // The icon loaded for this update is released right after the call, so repeated updates don't
    // pile up icon handles.
    if (data.hIcon)
        DestroyIcon(data.hIcon);
}

void TrayIcon::showStatus(unsigned status, long ownNumber)
{
    TrayLook look;
    if (TrayLookFor(status, ownNumber, look))
        update(look.icon, "%s", look.tip.c_str());
}

void TrayIcon::blink(unsigned status, long ownNumber)
{
    char iconName[100] = {};
    // While DU_EventIcon reports an event, each tick flips phase_, and phase_ starts false, so the
    // first tick shows "Blank" and the next shows the event icon. Clearing restored_ makes sure
    // the status look comes back once it stops.
    if (DU_EventIcon(phase_, iconName, tip_)) {
        update(phase_ ? iconName : "Blank", "NUV %s", tip_);
        phase_ = !phase_;
        restored_ = false;
    } else if (!restored_) {
        restored_ = true;
        showStatus(status, ownNumber);
    }
}
