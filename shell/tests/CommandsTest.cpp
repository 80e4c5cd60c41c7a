/*
 * Tests how commands are classified and how two settings are written. WhoCarriesThemOut checks
 * every command from 0 to 70 against the contact set and the unbuilt-game set. The OnTop tests
 * give each case a fresh TestSettings and window, because ToggleOnTop both rewrites [Window] OnTop
 * and changes the window's topmost style. SetView writes [NUV] View.
 */
#include "Commands.h"

#include <gtest/gtest.h>

#include <set>

#include "TestSettings.h"

namespace {

// A plain top-level window to switch topmost on and off.
class ScratchWindow {
public:
    ScratchWindow()
        : window_(CreateWindowExA(0, "STATIC", "scratch", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~ScratchWindow() { DestroyWindow(window_); }
    ScratchWindow(const ScratchWindow&) = delete;
    ScratchWindow& operator=(const ScratchWindow&) = delete;

    HWND handle() const { return window_; }
    // Topmost is read from the extended style, so the test sees what ToggleOnTop did to the window
    // itself.
    bool topmost() const { return (GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

private:
    HWND window_;
};

}  // namespace

TEST(Commands, WhoCarriesThemOut)
{
    const std::set<unsigned> contact = {22, 23, 24, 25, 26, 49, 55, 56, 57, 61, 62};
    const std::set<unsigned> unbuilt = {29, 30, 31, 32, 33, 34, 35, 36, 38};
    for (unsigned command = 0; command <= 70; ++command) {
        EXPECT_EQ(contact.count(command) == 1, IsContactCommand(command)) << command;
        EXPECT_EQ(unbuilt.count(command) == 1, IsUnbuiltGameCommand(command)) << command;
    }
}

TEST(Commands, OnTopFlipsSettingAndWindow)
{
    struct Case {
        const char* before;  // nullptr: key missing
        const char* after;
        bool topmost;
    };
    // Only a positive value counts as on: "-3" becomes "1" and topmost, while "5" becomes "0" and
    // not topmost.
    const Case cases[] = {
        {nullptr, "1", true}, {"0", "1", true}, {"-3", "1", true}, {"1", "0", false}, {"5", "0", false},
    };
    for (const Case& c : cases) {
        TestSettings settings;
        settings.set("Window", "OnTop", c.before);
        ScratchWindow window;
        ToggleOnTop(window.handle());
        EXPECT_EQ(c.after, settings.get("Window", "OnTop")) << (c.before ? c.before : "missing");
        EXPECT_EQ(c.topmost, window.topmost()) << (c.before ? c.before : "missing");
    }
}

// Starting from a missing key, two toggles end at "0" and not topmost.
TEST(Commands, OnTopTwiceComesBack)
{
    TestSettings settings;
    ScratchWindow window;
    ToggleOnTop(window.handle());
    ToggleOnTop(window.handle());
    EXPECT_EQ("0", settings.get("Window", "OnTop"));
    EXPECT_FALSE(window.topmost());
}

TEST(Commands, ViewIsWritten)
{
    for (int view : {1, 2, 0}) {
        TestSettings settings;
        SetView(view);
        EXPECT_EQ(std::to_string(view), settings.get("NUV", "View"));
    }
}
