// The message loop and the idle pump: exit codes, dispatch, the quit
// message surviving DW_Idle, and dialog keys reaching registered dialogs.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "FacadeTesting.h"
#include "facade.h"

namespace {

std::vector<UINT> seenMessages;
std::vector<WPARAM> seenCommands;

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_APP)
        seenMessages.push_back(message);
    if (message == WM_COMMAND)
        seenCommands.push_back(LOWORD(wParam));
    return DefDlgProcA(window, message, wParam, lParam);
}

class MessageLoopTest : public FacadeTest {
protected:
    static void SetUpTestSuite()
    {
        FacadeTest::SetUpTestSuite();
        DW_CreateDlgClass(GetModuleHandleA(nullptr), "NUVTestLoop", RecordingProcedure);
    }

    void SetUp() override
    {
        seenMessages.clear();
        seenCommands.clear();
    }

    // A modeless dialog of the recording class, as the libraries open theirs.
    static HWND OpenDialog()
    {
        std::vector<WORD> layout = DialogTemplate("NUVTestLoop");
        return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<DLGTEMPLATE*>(layout.data()),
                                          nullptr, PassiveDialogProcedure, 0);
    }
};

TEST_F(MessageLoopTest, LoopDispatchesThenReturnsQuitCode)
{
    OwnedWindow dialog(OpenDialog());
    ASSERT_TRUE(dialog.Get());
    PostMessageA(dialog.Get(), WM_APP + 1, 0, 0);
    PostQuitMessage(42);
    EXPECT_EQ(42, DW_MSGLoop());
    EXPECT_EQ(std::vector<UINT>{WM_APP + 1}, seenMessages);
}

TEST_F(MessageLoopTest, IdleDispatchesAndLeavesQuitForTheLoop)
{
    OwnedWindow dialog(OpenDialog());
    PostMessageA(dialog.Get(), WM_APP + 2, 0, 0);
    PostMessageA(dialog.Get(), WM_APP + 3, 0, 0);
    PostQuitMessage(3);
    DW_Idle();
    EXPECT_EQ((std::vector<UINT>{WM_APP + 2, WM_APP + 3}), seenMessages);
    MSG quit;
    // Checked first: without the quit message the loop would never return.
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "quit lost";
    EXPECT_EQ(3, DW_MSGLoop());
}

TEST_F(MessageLoopTest, IdleReturnsOnEmptyQueue)
{
    DW_Idle();
    DW_Idle();
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

// Escape must reach a registered modeless dialog as IDCANCEL, and only a
// registered one: other windows get their keys as they are.
TEST_F(MessageLoopTest, DialogKeysGoOnlyToRegisteredDialogs)
{
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        seenCommands.clear();
        OwnedWindow dialog(OpenDialog());
        if (registered)
            DW_NewDlg(dialog.Get(), nullptr, nullptr, nullptr);
        PostMessageA(dialog.Get(), WM_KEYDOWN, VK_ESCAPE, 0);
        DW_Idle();
        DW_CloseDlg(dialog.Get());
        EXPECT_EQ(registered ? std::vector<WPARAM>{IDCANCEL} : std::vector<WPARAM>{}, seenCommands);
    }
}

}  // namespace
