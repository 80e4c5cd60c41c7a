// The context menu from a resource: its first popup is shown, and what the
// user picks there reaches the owner as a command.
#include "MenuAtCursor.h"
#include "WindowObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const int IDM_CONTEXT = 200;
const UINT_PTR PICK_TIMER = 1;

class Owner {
public:
    Owner()
    {
        window_ = CreateWindowExA(0, ObjectWindowClass<Owner>("MenuAtCursorTest"), "", WS_POPUP | WS_VISIBLE, 0, 0, 10,
                                  10, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    }
    ~Owner() { DestroyWindow(window_); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    HWND window() const { return window_; }

    std::optional<LRESULT> onWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM)
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return std::nullopt;
    }

    std::vector<WORD> commands;

private:
    HWND window_;
};

// The menu's own modal loop runs timers: once the popup is up, the second
// item is picked with the keyboard, as a user would.
int g_ticks = 0;
void CALLBACK PickSecond(HWND window, UINT, UINT_PTR, DWORD)
{
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) {
        if (++g_ticks > 100)
            EndMenu();  // never shown: give up, the test fails on the command
        return;
    }
    KillTimer(window, PICK_TIMER);
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
        PostMessageA(popup, WM_KEYDOWN, key, 0);
}

TEST(MenuAtCursor, TheFirstPopupIsShownAndItsChoiceReachesTheOwner)
{
    Owner owner;
    ASSERT_TRUE(owner.window());
    SetForegroundWindow(owner.window());
    g_ticks = 0;
    SetTimer(owner.window(), PICK_TIMER, 50, PickSecond);
    ShowMenuAtCursor(GetModuleHandleA(nullptr), IDM_CONTEXT, owner.window());
    KillTimer(owner.window(), PICK_TIMER);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_EQ(owner.commands, std::vector<WORD>{302});
}

}  // namespace
