/*
 * Owns the current skin and the GDI objects the main window paints with, and drives a
 * double-buffered paint. beginPaint opens the window's DC and fits the frame buffer, paintSkin
 * copies a cached skin layer into it, and endPaint shows the frame and restores the DC, so the
 * three must run in that order within one paint. On a palette display the web palette is selected
 * into each DC. A new skin or a realised palette change drops the cached frame and layer so both
 * are rebuilt.
 */
#include "SkinPainter.h"

#include <cstring>

#include "ErrorReporter.h"
#include "Program.h"
#include "SettingsFile.h"
#include "WebPalette.h"

namespace {

constexpr unsigned kFirstSkinCommand = 5000;
constexpr int kMinHiColourBits = 15;
constexpr const char* kDefaultSkin = "HiDef";
constexpr const char* kLowColourSkin = "LoDef";

HPALETTE CreateWebPalette()
{
    // Extends LOGPALETTE's one-entry array so kPaletteColours entries follow it in one block, as
    // CreatePalette reads them from palPalEntry onward.
    struct {
        LOGPALETTE header;
        PALETTEENTRY more[kPaletteColours - 1];
    } palette = {};
    palette.header.palVersion = 0x300;
    palette.header.palNumEntries = kPaletteColours;
    PALETTEENTRY entries[kPaletteColours];
    ReadWebPalette("web.pal", entries);
    std::memcpy(palette.header.palPalEntry, entries, sizeof entries);
    return CreatePalette(&palette.header);
}

HFONT CreateBoldArial(int height)
{
    return CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
}

int DisplayBitsPerPixel(HWND window)
{
    ScopedDC dc(window);
    return GetDeviceCaps(dc.get(), BITSPIXEL);
}

}  // namespace

SkinPainter::SkinPainter()
    : skin_(std::make_unique<Skin>()),
      dottedPen_(CreatePen(PS_DOT, 0, RGB(128, 128, 128))),
      redPen_(CreatePen(PS_SOLID, 1, RGB(255, 0, 0))),
      font16_(CreateBoldArial(16)),
      font14_(CreateBoldArial(14)),
      blueBrush_(CreateSolidBrush(RGB(0, 0, 255))),
      bitsPerPixel_(DisplayBitsPerPixel(nullptr))
{
}

SkinPainter::~SkinPainter() = default;

bool SkinPainter::selectSkin(const char* name)
{
    // E.g. "HiDef" on an 8-bit display is swapped for the low-colour skin after a notice; any name
    // containing "Hi" is checked.
    if (std::strstr(name, "Hi") && bitsPerPixel_ < kMinHiColourBits) {
        Program::errors().noteBox("Display Mode (%d BPP). Automatically changing to LoColor skin.", bitsPerPixel_);
        name = kLowColourSkin;
    }
    // Loads into a new Skin first, so a failed load leaves the current skin in place.
    auto skin = std::make_unique<Skin>();
    if (!skin->load(name))
        return false;
    skin_ = std::move(skin);
    forgetFrame();
    return true;
}

bool SkinPainter::selectSkinByCommand(unsigned command)
{
    const std::vector<std::string> names = skinNames();
    // Unsigned subtraction is safe after the lower-bound check; e.g. command 5003 picks names[3]
    // of a list reread from disk.
    if (command < kFirstSkinCommand || command - kFirstSkinCommand >= names.size())
        return false;
    return selectSkin(names[command - kFirstSkinCommand].c_str());
}

void SkinPainter::selectStartSkin()
{
    char name[100];
    if (!Program::settings().read("Window", "SkinM", name, sizeof name))
        std::strcpy(name, kDefaultSkin);
    if (!selectSkin(name))
        selectSkin(kLowColourSkin);
}

std::vector<std::string> SkinPainter::skinNames()
{
    skin_->listSkins();
    return skin_->names();
}

bool SkinPainter::realise(HWND window)
{
    ScopedDC dc(window);
    // Refreshed here so a change of display mode is seen by paletteDisplay.
    bitsPerPixel_ = GetDeviceCaps(dc.get(), BITSPIXEL);
    if (!paletteDisplay())
        return false;
    HPALETTE old = SelectPalette(dc.get(), palette(), FALSE);
    const UINT changed = RealizePalette(dc.get());
    SelectPalette(dc.get(), old, FALSE);
    // Zero changed entries means the colours already match, so no repaint is forced.
    if (changed == 0 || changed == GDI_ERROR)
        return false;
    forgetFrame();
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

// Made on first use: only a display of 256 colours needs it, and the start
// on any other does not read its file.
HPALETTE SkinPainter::palette()
{
    if (!palette_)
        palette_.reset(CreateWebPalette());
    return palette_.get();
}

void SkinPainter::selectPalette(HDC dc)
{
    if (!paletteDisplay() || !dc)
        return;
    SelectPalette(dc, palette(), FALSE);
    RealizePalette(dc);
}

void SkinPainter::forgetFrame()
{
    frame_.forget();
    skinLayer_.forget();
}

HDC SkinPainter::beginPaint(HWND window, bool focused)
{
    window_ = window;
    focused_ = focused;
    dc_ = BeginPaint(window_, &paint_);
    if (paletteDisplay()) {
        oldPalette_ = SelectPalette(dc_, palette(), FALSE);
        RealizePalette(dc_);
    }
    RECT client;
    GetClientRect(window_, &client);
    // Only a newly made frame buffer needs the palette selected; a reused one keeps its selection.
    frameIsNew_ = frame_.fit(dc_, client.right, client.bottom);
    if (frameIsNew_)
        selectPalette(frame_.dc());
    return frame_.dc();
}

void SkinPainter::paintSkin(HDC frame)
{
    // The skin is drawn only when the layer is newly fitted; later paints only copy it.
    if (skinLayer_.fit(dc_, frame_.width(), frame_.height())) {
        selectPalette(skinLayer_.dc());
        skin_->paint(skinLayer_.dc(), frame_.height());
    }
    BitBlt(frame, 0, 0, frame_.width(), frame_.height(), skinLayer_.dc(), 0, 0, SRCCOPY);
}

void SkinPainter::endPaint()
{
    frame_.show(dc_, paint_.rcPaint);
    if (paletteDisplay() && oldPalette_)
        SelectPalette(dc_, oldPalette_, FALSE);
    // Reset so a later paint that selects no palette does not restore this one's saved palette.
    oldPalette_ = nullptr;
    EndPaint(window_, &paint_);
    dc_ = nullptr;
}
