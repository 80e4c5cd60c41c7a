// The information window: its title, exact text, icon, placement, and the
// ways to close it.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "FacadeTesting.h"
#include "facade.h"

namespace {

// Uses \r\n because an edit control breaks lines only there; the ampersand and brackets must come
// through unchanged.
const char kAboutText[] = "NUV Net (v0.90) (Preview)\r\nBuild 12 [x]\r\n\r\nline & more";

HWND OpenInfo(const char* title, const char* text, HICON icon = nullptr)
{
    DW_Info(title, text, icon);
    // DW_Info returns nothing, so the window is found by its class and title among this thread's
    // windows.
    return FindThreadWindow("NUVInfo", title);
}

class InfoWindowTest : public FacadeTest {};

TEST_F(InfoWindowTest, ShowsTitleTextAndOkButton)
{
    OwnedWindow info(OpenInfo("About NUV", kAboutText));
    ASSERT_TRUE(info.Get());
    EXPECT_TRUE(IsWindowVisible(info.Get()));
    EXPECT_EQ(kAboutText, TextOf(FindChild(info.Get(), "Edit")));
    EXPECT_EQ("OK", TextOf(GetDlgItem(info.Get(), IDOK)));
    // With no icon, no Static child is made at all.
    EXPECT_EQ(nullptr, FindChild(info.Get(), "Static")) << "no icon was given";

    RECT bounds = BoundsOf(info.Get());
    RECT area = TestWorkArea();
    // The window is centred to within 1 pixel, since the halving rounds down.
    EXPECT_NEAR(bounds.left - area.left, area.right - bounds.right, 1);
    EXPECT_NEAR(bounds.top - area.top, area.bottom - bounds.bottom, 1);
}

TEST_F(InfoWindowTest, ShowsGivenIcon)
{
    HICON icon = LoadIcon(nullptr, IDI_INFORMATION);
    OwnedWindow info(OpenInfo("Message from NUV Server", "hello", icon));
    HWND picture = FindChild(info.Get(), "Static");
    ASSERT_TRUE(picture);
    EXPECT_EQ(reinterpret_cast<LRESULT>(icon), SendMessageA(picture, STM_GETICON, 0, 0));
}

TEST_F(InfoWindowTest, LongTextScrollsInsideWorkArea)
{
    std::string text;
    // 200 lines are far taller than the text box's height limit, so the box must get a scroll bar.
    for (int line = 0; line < 200; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    OwnedWindow info(OpenInfo("Long", text.c_str()));
    EXPECT_EQ(text, TextOf(FindChild(info.Get(), "Edit")));
    EXPECT_TRUE(GetWindowLongA(FindChild(info.Get(), "Edit"), GWL_STYLE) & WS_VSCROLL);
    RECT bounds = BoundsOf(info.Get());
    RECT area = TestWorkArea();
    EXPECT_GE(bounds.top, area.top);
    EXPECT_LE(bounds.bottom, area.bottom);
}

TEST_F(InfoWindowTest, OkButtonClosesIt)
{
    // A bare handle is used because the test itself destroys the window.
    HWND info = OpenInfo("Closing", "text");
    ASSERT_TRUE(info);
    // BM_CLICK sends WM_COMMAND with IDOK before it returns, so the window is already gone on the
    // next line.
    SendMessageA(GetDlgItem(info, IDOK), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(info));
    // Checks that WM_DESTROY removed the dialog record.
    EXPECT_EQ(nullptr, DW_FindDlg(info)) << "record left behind";
}

// The keys arrive through the message loop, as a user's would.
TEST_F(InfoWindowTest, EnterAndEscapeCloseIt)
{
    struct {
        WPARAM key;
        const char* control;
    } cases[] = {{VK_ESCAPE, "Button"}, {VK_RETURN, "Button"}, {VK_ESCAPE, "Edit"}, {VK_RETURN, "Edit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " key " + std::to_string(c.key));
        OwnedWindow info(OpenInfo("Keys", "text"));
        ASSERT_TRUE(info.Get());
        HWND control = FindChild(info.Get(), c.control);
        // Each key is tried with the focus on each control, since Enter in the text box depends on
        // DM_GETDEFID.
        SetFocus(control);
        // The key is posted, not sent, so it goes through the queue and the dialog routing in
        // DW_Idle.
        PostMessageA(control, WM_KEYDOWN, c.key, 1);
        DW_Idle();
        EXPECT_FALSE(IsWindow(info.Get()));
    }
}

}  // namespace
