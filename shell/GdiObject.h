// Scoped owners of the GDI handles the main window paints with: one object,
// deleted with its owner; selections undone when the scope ends.
#pragma once

#include <windows.h>

// Owns one pen, brush, font, bitmap or palette and deletes it.
template <typename Handle>
class GdiObject {
public:
    explicit GdiObject(Handle handle = nullptr) : handle_(handle) {}
    ~GdiObject() { reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle get() const { return handle_; }
    void reset(Handle handle = nullptr)
    {
        if (handle_)
            DeleteObject(handle_);
        handle_ = handle;
    }

private:
    Handle handle_;
};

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

// A window's client-area DC, released on scope exit.
class WindowClientDC {
public:
    explicit WindowClientDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowClientDC()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    WindowClientDC(const WindowClientDC&) = delete;
    WindowClientDC& operator=(const WindowClientDC&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};
