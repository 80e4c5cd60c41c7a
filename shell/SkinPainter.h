// Everything the main window paints with: the current skin, the palette for
// 8-bit displays, pens, fonts and the blue brush, the paint in progress and
// the frame it is composed in. The frame is kept between paints, so a paint
// redraws only what changed and shows the rest with one BitBlt.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "BackBuffer.h"
#include "GdiHandles.h"
#include "Skin.h"

class SkinPainter {
public:
    SkinPainter();
    ~SkinPainter();
    SkinPainter(const SkinPainter&) = delete;
    SkinPainter& operator=(const SkinPainter&) = delete;

    // A "Hi" skin on a display below 15 bits per pixel becomes "LoDef", with
    // a note. False, with the current skin kept, when the skin fails to load.
    bool selectSkin(const char* name);
    // Command 5000 + n selects entry n of the freshly listed skins.
    bool selectSkinByCommand(unsigned command);
    // The skin named by [Window] SkinM, "HiDef" without one, "LoDef" when
    // the named skin fails.
    void selectStartSkin();
    // At 8 bits per pixel realises the palette; true when that repainted.
    bool realise(HWND window);

    // Starts a paint and hands out the frame's device context, fitted to the
    // client area; frameIsNew() tells whether it holds anything yet.
    HDC beginPaint(HWND window, bool focused);
    // True during a paint whose frame was made anew (first paint, a new
    // size, skin or palette): all of it is to be composed.
    bool frameIsNew() const { return frameIsNew_; }
    // The skin, drawn once per size and skin, copied onto the frame.
    void paintSkin(HDC frame);
    // Shows the rectangle of the frame the system asked for and ends the paint.
    void endPaint();
    // The next paint composes the whole frame again.
    void forgetFrame();

    const Skin& skin() const { return *skin_; }
    const char* skinName() const { return skin_->name(); }
    // Refreshes the list, in the order the skins folder gives.
    std::vector<std::string> skinNames();

    HFONT font14() const { return font14_.get(); }
    HFONT font16() const { return font16_.get(); }
    HBRUSH blueBrush() const { return blueBrush_.get(); }
    HPEN dottedPen() const { return dottedPen_.get(); }
    HPEN redPen() const { return redPen_.get(); }
    bool focused() const { return focused_; }

private:
    bool paletteDisplay() const { return bitsPerPixel_ == 8; }
    HPALETTE palette();
    void selectPalette(HDC dc);

    std::unique_ptr<Skin> skin_;
    GdiObject<HPALETTE> palette_;
    HPALETTE oldPalette_ = nullptr;
    GdiObject<HPEN> dottedPen_;
    GdiObject<HPEN> redPen_;
    GdiObject<HFONT> font16_;
    GdiObject<HFONT> font14_;
    GdiObject<HBRUSH> blueBrush_;
    // After the palette: they may hold it selected.
    BackBuffer frame_;
    BackBuffer skinLayer_;
    bool frameIsNew_ = false;
    PAINTSTRUCT paint_ = {};
    HDC dc_ = nullptr;
    HWND window_ = nullptr;
    bool focused_ = false;
    int bitsPerPixel_ = 0;
};
