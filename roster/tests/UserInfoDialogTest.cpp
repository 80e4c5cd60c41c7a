// The User Info window, opened from the contact menu and driven on the
// test's thread as its messages would arrive.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DialogDriver.h"
#include "RosterFixture.h"
#include "RosterRes.h"

namespace {

// Contact menu commands passed to commandOnFirstRow.
const unsigned short CMD_DELETE = 23;
const unsigned short CMD_USER_INFO = 61;

SEARCH_INFO_STRUCT Details(uint32_t number, const char* nickname, const char* first)
{
    SEARCH_INFO_STRUCT details = {};
    details.userNumber = number;
    std::strcpy(details.nickname, nickname);
    std::strcpy(details.firstName, first);
    std::strcpy(details.lastName, "Lee");
    std::strcpy(details.email, "ann@example.org");
    return details;
}

class UserInfo : public RosterDll {
protected:
    void TearDown() override
    {
        // A dialog left open by a failing test is destroyed before the library is unloaded.
        if (dialog)
            DestroyWindow(dialog);
        RosterDll::TearDown();
    }
    void open()
    {
        commandOnFirstRow(CMD_USER_INFO);
        // The window is found by its class name; the ASSERT stops the test when the command opened
        // none.
        dialog = FindWindowA("NUVUInfo", nullptr);
        ASSERT_NE(nullptr, dialog);
    }
    // The details go by pointer to this local copy, which is valid only during the call.
    void gotDetails(SEARCH_INFO_STRUCT details) { get<void (*)(SEARCH_INFO_STRUCT*)>("DW_GotInfoRes")(&details); }
    // Sent rather than posted, so the click is handled before press returns.
    void press(int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    std::string text(int id) { return ControlText(dialog, id); }

    HWND dialog = nullptr;
};

TEST_F(UserInfo, ShowsTheDetailsAndRefreshesThemWhenTheServerAnswers)
{
    loadWith({Record(42, "alpha")});
    // Details that arrive before the window opens are what it shows at once.
    gotDetails(Details(42, "alpha", "Ann"));
    open();
    EXPECT_EQ("NUV - User Info", [&] {
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        return std::string(caption);
    }());
    EXPECT_EQ("42", text(IDE_INFO_NUMBER));
    EXPECT_EQ("alpha", text(IDE_INFO_NICK));
    EXPECT_EQ("Ann", text(IDE_INFO_FIRST));
    EXPECT_EQ("Lee", text(IDE_INFO_LAST));
    EXPECT_EQ("ann@example.org", text(IDE_INFO_EMAIL));
    EXPECT_EQ("Ready.", text(IDT_INFO_STATUS));

    press(IDB_INFO_UPDATE);
    EXPECT_EQ("Sent Update Request...Waiting for reply", text(IDT_INFO_STATUS));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDB_INFO_UPDATE)));

    gotDetails(Details(42, "alpha2", "Anna"));
    EXPECT_EQ("alpha2", text(IDE_INFO_NICK));
    EXPECT_EQ("Anna", text(IDE_INFO_FIRST));
    EXPECT_EQ("Information Updated!", text(IDT_INFO_STATUS));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDB_INFO_UPDATE)));
}

// The details of another contact re-sort the list; the window must keep
// showing its own contact even when that one moved to another slot.
TEST_F(UserInfo, AnotherContactsDetailsLeaveTheWindowAlone)
{
    loadWith({Record(42, "beta"), Record(43, "gamma")});
    open();
    const std::string shown = text(IDE_INFO_NICK);
    // Which contact sits on the first row depends on the sort, so the other number is picked from
    // the one shown.
    const uint32_t other = shown == "beta" ? 43 : 42;
    gotDetails(Details(other, "aaa", "Zed"));
    EXPECT_EQ(shown, text(IDE_INFO_NICK));
    EXPECT_EQ("Ready.", text(IDT_INFO_STATUS));
}

TEST_F(UserInfo, DeletedContactLeavesTheWindowInert)
{
    loadWith({Record(42, "alpha")});
    open();
    // Deletes the contact through the same first row while its window stays open.
    commandOnFirstRow(CMD_DELETE);
    press(IDB_INFO_UPDATE);
    EXPECT_EQ("Ready.", text(IDT_INFO_STATUS));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDB_INFO_UPDATE)));
}

// Done, Escape and the close box close the window whether its contact is
// still on the list or was deleted while it was open.
TEST_F(UserInfo, DoneEscapeAndTheCloseBoxAlwaysClose)
{
    const struct {
        const char* name;
        void (*close)(HWND);
    } ways[] = {
        {"Done", [](HWND window) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
        {"Escape",
         [](HWND window) {
             // IsDialogMessageA turns the Escape key into the dialog's cancel command, as a dialog
             // message loop would.
             MSG key = {window, WM_KEYDOWN, VK_ESCAPE, 0x00010001};
             IsDialogMessageA(window, &key);
         }},
        {"close box", [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    // Each of the three ways is tried on a fresh load, with and without the contact deleted: six
    // rounds in all.
    for (bool deleted : {false, true}) {
        for (const auto& way : ways) {
            loadWith({Record(42, "alpha")});
            open();
            if (deleted)
                commandOnFirstRow(CMD_DELETE);
            way.close(dialog);
            MSG pending;
            // Dispatches what the close posted, since a window may go away only once its posted
            // messages are handled.
            while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&pending);
            EXPECT_FALSE(IsWindow(dialog)) << way.name << (deleted ? " after the delete" : "");
            // Destroyed here when still open, so the next round starts with no window.
            if (IsWindow(dialog))
                DestroyWindow(dialog);
            dialog = nullptr;
            // Unloads so that the next round's loadWith loads the library again.
            unload();
        }
    }
}

}  // namespace
