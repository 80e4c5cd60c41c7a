// The main window's painting: the skin, then the texts, icons and frames
// laid over it, in a fixed order.
#include <cstdio>

#include "CommandIds.h"
#include "MainLayout.h"
#include "MainWindow.h"
#include "codes.h"
#include "iconpack.h"
#include "roster.h"

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGray = RGB(128, 128, 128);

struct StatusLook {
    unsigned status;
    const char* text;
    COLORREF colour;
    const char* icon;
};

constexpr StatusLook kStatusLooks[] = {
    {STATUS_OFFLINE, "Offline", RGB(255, 0, 0), "Off"},
    {STATUS_CONNECTING, "Connecting...", kYellow, "On"},
    {STATUS_ONLINE, "Online", RGB(0, 255, 0), "On"},
    {STATUS_AWAY, "Away", kYellow, "Away"},
    {STATUS_NA, "N/A", kYellow, "NA"},
    {STATUS_QUAKE2, "Quake II", kYellow, "Quake2"},
    {STATUS_QUAKE, "Quake", kYellow, "Quake"},
    {STATUS_UNREAL, "Unreal", kYellow, "Unreal"},
    {STATUS_SUBSPACE, "Subspace", kYellow, "Subspace"},
    {STATUS_TANARUS, "Tanarus", kYellow, "Tanarus"},
    {STATUS_FIRETEAM, "Fireteam", kYellow, "Fireteam"},
};

void DrawIcon16(HDC dc, const char* name, int x, int y)
{
    if (HICON icon = DR_Icon(name))
        DrawIconEx(dc, x, y, icon, MainLayout::kIconSize, MainLayout::kIconSize, 0, nullptr, DI_NORMAL);
}

} // namespace

int MainWindow::clientHeight() const
{
    RECT client;
    GetClientRect(window_, &client);
    return client.bottom - client.top;
}

RECT MainWindow::fromBottom(RECT rect) const
{
    return MainLayout::FromBottom(rect, clientHeight(), painter_.skin().bottomHeight());
}

RECT MainWindow::statusRect() const { return fromBottom(MainLayout::kStatusBox); }

RECT MainWindow::listRect() const { return MainLayout::ContactList(clientHeight()); }

LRESULT MainWindow::onPaint(WPARAM, LPARAM)
{
    HDC dc = painter_.beginPaint(window_, focused_);
    painter_.skin().paint(window_, dc);
    paintOwnNumber(dc);
    paintAddUsersBar(dc);
    paintStatus(dc);
    if (ads_)
        ads_->paint(dc);
    DU_Paint(dc, listRect());
    paintButtons(dc);
    paintHoverFrame(dc);
    painter_.endPaint();
    return 0;
}

void MainWindow::paintOwnNumber(HDC dc)
{
    char number[32] = "N/A";
    if (server_.ownNumber() > 0)
        std::snprintf(number, sizeof number, "%ld", server_.ownNumber());
    ScopedSelect font(dc, painter_.font16());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, focused_ ? kYellow : kGray);
    RECT rect = MainLayout::kOwnNumber;
    DrawTextA(dc, number, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

void MainWindow::paintAddUsersBar(HDC dc)
{
    RECT bar = fromBottom(MainLayout::kAddUsersBar);
    SetTextColor(dc, kYellow);
    ScopedSelect font(dc, painter_.font16());
    SetBkMode(dc, OPAQUE);
    ScopedSelect brush(dc, painter_.blueBrush());
    RoundRect(dc, bar.left, bar.top - 2, bar.right, bar.top, 8, 8);
    SetBkMode(dc, TRANSPARENT);
    DrawIcon16(dc, "Add", bar.left + 5, bar.top + 1);
    bar.left += 20;
    DrawTextA(dc, "Add New Users", -1, &bar, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void MainWindow::paintStatus(HDC dc)
{
    for (const StatusLook& look : kStatusLooks) {
        if (look.status != server_.status())
            continue;
        RECT box = statusRect();
        ScopedSelect font(dc, painter_.font16());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, focused_ ? look.colour : kGray);
        DrawIcon16(dc, look.icon, box.left + 5, box.top + 2);
        box.left += 30;
        DrawTextA(dc, look.text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
}

void MainWindow::paintButtons(HDC dc)
{
    const struct {
        const char* icon;
        RECT button;
    } buttons[] = {
        {"Launch", MainLayout::kGameLaunchButton},
        {"System", MainLayout::kSystemEventsButton},
        {"Prefs", MainLayout::kPreferencesButton},
    };
    for (const auto& entry : buttons)
        DrawIcon16(dc, entry.icon, entry.button.left + 3, entry.button.top + 3);
}

void MainWindow::paintHoverFrame(HDC dc)
{
    const HotSpot* spot = spots_.active();
    if (!spot)
        return;
    const RECT& frame = spot->effectiveRect();
    ScopedSelect brush(dc, GetStockObject(NULL_BRUSH));
    ScopedSelect pen(dc, spot->pressed() ? painter_.redPen() : painter_.dottedPen());
    RoundRect(dc, frame.left, frame.top, frame.right, frame.bottom, 8, 8);
}
