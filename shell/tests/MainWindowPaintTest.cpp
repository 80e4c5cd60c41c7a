// The main window's kept frame under Wine: after a change, what a paint
// shows is what composing the whole window anew shows, however little the
// paint composed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowRig.h"
#include "TestBitmapFile.h"

namespace {

// Rows of two colours in turn, so a part drawn at the wrong place shows.
std::vector<COLORREF> Stripes(int height, COLORREF one, COLORREF other)
{
    std::vector<COLORREF> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(y % 2 ? one : other);
    return rows;
}

// How many pixels two shots of the same window differ in.
size_t Differing(const std::vector<uint32_t>& one, const std::vector<uint32_t>& other)
{
    size_t count = one.size() > other.size() ? one.size() - other.size() : other.size() - one.size();
    for (size_t i = 0; i < one.size() && i < other.size(); ++i)
        count += one[i] != other[i];
    return count;
}

void WriteSkinAndAds()
{
    CreateDirectoryA("skins", nullptr);
    CreateDirectoryA("ads", nullptr);
    WriteTestBitmap("skins\\HiDef-T.bmp", 199, Stripes(124, RGB(0, 0, 160), RGB(0, 60, 0)));
    WriteTestBitmap("skins\\HiDef-M.bmp", 199, Stripes(16, RGB(0, 0, 90), RGB(40, 0, 40)));
    WriteTestBitmap("skins\\HiDef-B.bmp", 199, Stripes(48, RGB(0, 90, 90), RGB(0, 0, 40)));
    WriteTestBitmap("ads\\ad000.ad", 176, Stripes(48, RGB(200, 0, 0), RGB(0, 200, 0)));
    WriteTestBitmap("ads\\ad001.ad", 176, Stripes(48, RGB(250, 250, 0), RGB(0, 0, 250)));
}

// The main window with a skin.
class PaintedWindow : public MainWindowRig {
protected:
    void SetUp() override
    {
        WriteSkinAndAds();
        ASSERT_NO_FATAL_FAILURE(open(300));
        controller_->createParts();
        UpdateWindow(window_);
    }

    // The client area's pixels once the pending paint is done.
    std::vector<uint32_t> shot()
    {
        UpdateWindow(window_);
        RECT client;
        GetClientRect(window_, &client);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof info.bmiHeader, client.right, -client.bottom, 1, 32, BI_RGB};
        void* bits = nullptr;
        HDC screen = GetDC(window_);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP copy = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, copy);
        BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        std::vector<uint32_t> shot(pixels, pixels + client.right * client.bottom);
        SelectObject(memory, old);
        DeleteObject(copy);
        DeleteDC(memory);
        ReleaseDC(window_, screen);
        return shot;
    }
    // The pixels of the whole window composed anew.
    std::vector<uint32_t> composedAnew()
    {
        controller_->painter().forgetFrame();
        InvalidateRect(window_, nullptr, FALSE);
        return shot();
    }
    void send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { SendMessageA(window_, message, wParam, lParam); }
};

TEST_F(PaintedWindow, AChangedPartLooksAsIfTheWholeWindowWereComposedAnew)
{
    const LPARAM overLaunchButton = MAKELPARAM(20, 95), overSystemButton = MAKELPARAM(170, 95);
    const struct {
        const char* change;
        std::function<void()> before;
        std::function<void()> apply;
    } cases[] = {
        {"focus lost", [this] { send(WM_SETFOCUS); }, [this] { send(WM_KILLFOCUS); }},
        {"focus gained", [this] { send(WM_KILLFOCUS); }, [this] { send(WM_SETFOCUS); }},
        {"a spot hovered", [] {}, [&] { send(WM_MOUSEMOVE, 0, overLaunchButton); }},
        {"another spot hovered", [&] { send(WM_MOUSEMOVE, 0, overLaunchButton); },
         [&] { send(WM_MOUSEMOVE, 0, overSystemButton); }},
        {"the next ad", [] {}, [this] { send(WM_TIMER, MainWindow::TIMER_AD); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.change);
        test.before();
        const std::vector<uint32_t> before = shot();
        test.apply();
        const std::vector<uint32_t> after = shot();
        EXPECT_GT(Differing(after, before), 0u) << "the change shows";
        EXPECT_EQ(Differing(after, composedAnew()), 0u);
        // Nothing changed: a repaint of the whole window shows the same.
        InvalidateRect(window_, nullptr, FALSE);
        EXPECT_EQ(Differing(shot(), after), 0u);
    }
}

}  // namespace
