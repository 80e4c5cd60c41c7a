// A plain window's object: it hears the window's messages from WM_CREATE on,
// what it leaves unanswered gets the default treatment, and once forgotten it
// hears nothing more.
#include "WindowObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Checks how a plain window is tied to its object. Recorder creates a message-only window of
// ObjectWindowClass<Recorder> and passes itself as the creation parameter. onWindowMessage records
// every message and the window handle that came with it. MSG_ANSWERED is answered with 42, while
// every other message returns nullopt and is left to the default handling.
const UINT MSG_ANSWERED = WM_APP + 1;
const UINT MSG_IGNORED = WM_APP + 2;

class Recorder {
public:
    Recorder()
    {
        window_ = CreateWindowExA(0, ObjectWindowClass<Recorder>("WindowObjectTest"), "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleA(nullptr), this);
    }
    ~Recorder() { DestroyWindow(window_); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    HWND window() const { return window_; }

    std::optional<LRESULT> onWindowMessage(HWND window, UINT message, WPARAM, LPARAM)
    {
        heard.push_back(message);
        windowsSeen.push_back(window);
        if (message == MSG_ANSWERED)
            return 42;
        return std::nullopt;
    }

    std::vector<UINT> heard;
    std::vector<HWND> windowsSeen;

private:
    HWND window_;
};

bool Heard(const Recorder& recorder, UINT message)
{
    for (UINT each : recorder.heard)
        if (each == message)
            return true;
    return false;
}

TEST(WindowObject, TheObjectHearsItsWindowFromCreationOn)
{
    Recorder recorder;
    ASSERT_TRUE(recorder.window());
    // Hearing WM_NCCREATE shows that the object is attached before the earliest creation message,
    // not just from WM_CREATE.
    EXPECT_TRUE(Heard(recorder, WM_NCCREATE));
    EXPECT_TRUE(Heard(recorder, WM_CREATE));
    EXPECT_EQ(SendMessageA(recorder.window(), MSG_ANSWERED, 0, 0), 42);
    EXPECT_TRUE(Heard(recorder, MSG_ANSWERED));
    // Every recorded message must have come with the recorder's own handle.
    for (HWND window : recorder.windowsSeen)
        EXPECT_EQ(window, recorder.window());
}

TEST(WindowObject, UnansweredMessagesGetTheDefaultTreatment)
{
    Recorder recorder;
    EXPECT_TRUE(SetWindowTextA(recorder.window(), "kept"));
    char text[16] = "";
    // The count 4 is the length of "kept". The text can only have been kept by default handling,
    // because onWindowMessage returns nullopt for WM_SETTEXT.
    EXPECT_EQ(GetWindowTextA(recorder.window(), text, sizeof text), 4);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(SendMessageA(recorder.window(), MSG_IGNORED, 0, 0), 0);
    EXPECT_TRUE(Heard(recorder, MSG_IGNORED));
}

TEST(WindowObject, AForgottenObjectHearsNothingMore)
{
    Recorder recorder;
    ForgetWindowObject(recorder.window());
    // The list is cleared after forgetting the object, so only later messages count. Both a sent
    // and a posted message are then tried.
    recorder.heard.clear();
    EXPECT_EQ(SendMessageA(recorder.window(), MSG_ANSWERED, 0, 0), 0);
    PostMessageA(recorder.window(), MSG_ANSWERED, 0, 0);
    MSG message;
    while (PeekMessageA(&message, recorder.window(), 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_TRUE(recorder.heard.empty());
}

}  // namespace
