// The main window's painting: the skin, then the texts, icons and frames
// laid over it, in a fixed order, composed in a frame kept between paints.
// A paint composes again only the areas whose look changed since the last
// one, and shows what the system asks for with one BitBlt.
#include <cstdio>

#include "CommandIds.h"
#include "GdiHandles.h"
#include "MainLayout.h"
#include "MainWindow.h"
#include "codes.h"
#include "iconpack.h"
#include "roster.h"

namespace {

// Yellow is the focused colour of the own number and of most statuses, and the colour of the
// add-users text. Gray is what the number and the status take while the window is unfocused.
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGray = RGB(128, 128, 128);

// How one server status is shown: its text, its text colour while focused, and the icon name
// passed to `DR_Icon`.
struct StatusLook {
    unsigned status;
    const char* text;
    COLORREF colour;
    const char* icon;
};

// `paintStatus` draws each row whose status equals the server's, so a status with no row here
// leaves only the skin in the status box.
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

// Draws at `kIconSize` square; when `DR_Icon` finds nothing for the name, nothing is drawn.
void DrawIcon16(HDC dc, const char* name, int x, int y)
{
    if (HICON icon = DR_Icon(name))
        DrawIconEx(dc, x, y, icon, MainLayout::kIconSize, MainLayout::kIconSize, 0, nullptr, DI_NORMAL);
}

// Empty rectangles are skipped, so an absent part adds nothing. The temporary region is freed by
// `GdiObject` once it has been ORed in.
void AddRect(HRGN region, const RECT& rect)
{
    if (IsRectEmpty(&rect))
        return;
    GdiObject<HRGN> part(CreateRectRgnIndirect(&rect));
    CombineRgn(region, region, part.get(), RGN_OR);
}

// Both places, when a part moved or changed its look.
void AddBoth(HRGN region, const RECT& was, const RECT& now)
{
    // The old place must be repainted to wipe the part, and the new place to draw it. For example,
    // the status box moves when the window's height changes, because it is placed from the bottom
    // edge.
    AddRect(region, was);
    AddRect(region, now);
}

}  // namespace

int MainWindow::clientHeight() const
{
    RECT client;
    GetClientRect(window_, &client);
    return client.bottom - client.top;
}

// Anchors a layout rectangle to the bottom edge, from the current client height and the skin's
// bottom height, so these parts follow a resize.
RECT MainWindow::fromBottom(RECT rect) const
{
    return MainLayout::FromBottom(rect, clientHeight(), painter_.skin().bottomHeight());
}

RECT MainWindow::statusRect() const
{
    return fromBottom(MainLayout::kStatusBox);
}

RECT MainWindow::listRect() const
{
    return MainLayout::ContactList(clientHeight());
}

// Composes into the painter's frame only what is stale, then records the look it drew. A new frame
// has nothing kept from before, so the whole client area is stale. Otherwise the stale region is
// the parts whose look changed since `shown_`, plus whatever `DU_ListStale` adds for the contact
// list.
LRESULT MainWindow::onPaint(WPARAM, LPARAM)
{
    HDC frame = painter_.beginPaint(window_, focused_);
    const FrameLook now = currentLook();
    // The stale region starts empty and grows by OR.
    GdiObject<HRGN> stale(CreateRectRgn(0, 0, 0, 0));
    if (painter_.frameIsNew()) {
        RECT client;
        GetClientRect(window_, &client);
        AddRect(stale.get(), client);
    } else {
        addChangedParts(stale.get(), now);
        // The list reports its own changed rows, which `FrameLook` does not track.
        DU_ListStale(listRect(), stale.get());
    }
    RECT bounds;
    // With no frame DC, or with nothing stale, composing is skipped altogether.
    if (frame && GetRgnBox(stale.get(), &bounds) != NULLREGION) {
        // The saved state drops the clip region again after composing, so a later paint does not
        // inherit it.
        SavedDCState saved(frame);
        SelectClipRgn(frame, stale.get());
        compose(frame);
    }
    // Updated even when nothing was composed, so the next paint compares against what the window
    // now looks like.
    shown_ = now;
    painter_.endPaint();
    return 0;
}

// A snapshot of everything `addChangedParts` compares. Without ads, the ad fields keep their
// defaults; with no active hot spot, so do the hover fields.
MainWindow::FrameLook MainWindow::currentLook() const
{
    FrameLook look;
    look.focused = focused_;
    look.ownNumber = server_.ownNumber();
    look.status = server_.status();
    look.statusBox = statusRect();
    if (ads_) {
        look.ad = ads_->shownCount();
        look.adArea = ads_->area();
    }
    if (const HotSpot* spot = spots_.active()) {
        look.hoverFrame = spot->effectiveRect();
        look.pressed = spot->pressed();
    }
    return look;
}

// The own number sits at a fixed rectangle, so only its current place is added. A focus change
// recolours both the number and the status text.
void MainWindow::addChangedParts(HRGN stale, const FrameLook& now) const
{
    const FrameLook& was = shown_;
    if (now.focused != was.focused || now.ownNumber != was.ownNumber)
        AddRect(stale, MainLayout::kOwnNumber);
    if (now.focused != was.focused || now.status != was.status || !EqualRect(&now.statusBox, &was.statusBox))
        AddBoth(stale, was.statusBox, now.statusBox);
    if (now.ad != was.ad || !EqualRect(&now.adArea, &was.adArea))
        AddBoth(stale, was.adArea, now.adArea);
    if (now.pressed != was.pressed || !EqualRect(&now.hoverFrame, &was.hoverFrame))
        AddBoth(stale, was.hoverFrame, now.hoverFrame);
}

// The whole picture, in order; the frame's clipping keeps it to the areas
// that changed.
void MainWindow::compose(HDC frame)
{
    // Order is stacking order: the skin first, to overwrite the stale area, and the hover frame
    // last, so it lies on top of everything.
    painter_.paintSkin(frame);
    paintOwnNumber(frame);
    paintAddUsersBar(frame);
    paintStatus(frame);
    if (ads_)
        ads_->paint(frame);
    DU_Paint(frame, listRect());
    paintButtons(frame);
    paintHoverFrame(frame);
}

void MainWindow::paintOwnNumber(HDC dc)
{
    // Shows "N/A" unless the number is positive.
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
    // Only a 2-pixel rounded strip just above the bar is filled with the blue brush.
    RoundRect(dc, bar.left, bar.top - 2, bar.right, bar.top, 8, 8);
    SetBkMode(dc, TRANSPARENT);
    DrawIcon16(dc, "Add", bar.left + 5, bar.top + 1);
    // The text starts 20 pixels in, past the icon at +5, and is centred in what remains.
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
        // The text starts 30 pixels in, clear of the icon drawn at +5.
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
    // Each icon is drawn 3 pixels in from its button's top-left corner.
    for (const auto& entry : buttons)
        DrawIcon16(dc, entry.icon, entry.button.left + 3, entry.button.top + 3);
}

void MainWindow::paintHoverFrame(HDC dc)
{
    const HotSpot* spot = spots_.active();
    if (!spot)
        return;
    const RECT& frame = spot->effectiveRect();
    // A null brush leaves the inside untouched, so only the outline is drawn: red while pressed,
    // dotted otherwise.
    ScopedSelect brush(dc, GetStockObject(NULL_BRUSH));
    ScopedSelect pen(dc, spot->pressed() ? painter_.redPen() : painter_.dottedPen());
    RoundRect(dc, frame.left, frame.top, frame.right, frame.bottom, 8, 8);
}
