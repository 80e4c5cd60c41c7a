// Scoped owners of GDI objects and device contexts for everything that
// paints: each gives back what it took on every exit path and leaves a
// device context as it found it. The owner of a created object is
// GdiObject, from Owned.h.
#pragma once

#include <windows.h>

#include "Owned.h"

// Selects an object into a DC and puts the previous one back.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect()
    {
        if (old_)
            SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Puts back every object, colour and mode selected into a DC meanwhile.
class SavedDCState {
public:
    explicit SavedDCState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~SavedDCState()
    {
        if (saved_)
            RestoreDC(dc_, saved_);
    }
    SavedDCState(const SavedDCState&) = delete;
    SavedDCState& operator=(const SavedDCState&) = delete;

private:
    HDC dc_;
    int saved_;
};

// A window's client-area DC (the screen's for a null window), or its
// whole-window DC, frame included; released on scope exit.
class ScopedDC {
public:
    enum Area { CLIENT, WHOLE_WINDOW };
    explicit ScopedDC(HWND window, Area area = CLIENT)
        : window_(window), dc_(area == CLIENT ? GetDC(window) : GetWindowDC(window))
    {
    }
    ~ScopedDC()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    ScopedDC(const ScopedDC&) = delete;
    ScopedDC& operator=(const ScopedDC&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// One BeginPaint/EndPaint pair.
class PaintSession {
public:
    explicit PaintSession(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
    ~PaintSession() { EndPaint(window_, &paint_); }
    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_;
    HDC dc_;
};

// Gives a created region to the window, which owns it from then on; one the
// window refused is deleted here.
inline void GiveWindowRegion(HWND window, GdiObject<HRGN> shape)
{
    if (shape && SetWindowRgn(window, shape.get(), TRUE))
        shape.release();
}
