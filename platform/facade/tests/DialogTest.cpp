// Dialog classes named by templates, and the per-dialog records.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "FacadeTesting.h"
#include "facade.h"

namespace {

// Distinct handle values, four apart, that name no real window; the records are looked up only by
// the handle value.
HWND FakeWindow(int n)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x10000 + 4 * n));
}
void* Pointer(int n)
{
    return reinterpret_cast<void*>(static_cast<INT_PTR>(n));
}

TEST(DialogRecords, NewFindReplaceClose)
{
    int state = 0;
    DLG_WINDOW_STRUCT* record = DW_NewDlg(FakeWindow(1), &state, nullptr, nullptr);
    ASSERT_TRUE(record);
    EXPECT_EQ(FakeWindow(1), record->window);
    EXPECT_EQ(&state, record->user);
    EXPECT_EQ(nullptr, record->extra1);
    EXPECT_EQ(nullptr, record->extra2);
    EXPECT_EQ(record, DW_FindDlg(FakeWindow(1)));

    // A second DW_NewDlg for the same window is expected to replace the first record's values.
    DW_NewDlg(FakeWindow(1), Pointer(7), Pointer(8), Pointer(9));
    DLG_WINDOW_STRUCT* replaced = DW_FindDlg(FakeWindow(1));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Pointer(7), replaced->user);
    EXPECT_EQ(Pointer(9), replaced->extra2);

    DW_CloseDlg(FakeWindow(1));
    EXPECT_EQ(nullptr, DW_FindDlg(FakeWindow(1)));
    // Closing a record that is already gone, and closing null, are expected to do nothing.
    DW_CloseDlg(FakeWindow(1));
    DW_CloseDlg(nullptr);
}

// Dialogs keep the record pointer they got at init for their whole life,
// while others open and close around them.
TEST(DialogRecords, RecordStaysPutWhileOthersComeAndGo)
{
    DLG_WINDOW_STRUCT* first = DW_NewDlg(FakeWindow(100), Pointer(1), nullptr, nullptr);
    // Opens 199 other records, then closes every odd one, so the record storage changes around the
    // first record while its pointer must stay valid.
    for (int n = 101; n < 300; ++n)
        DW_NewDlg(FakeWindow(n), Pointer(n), nullptr, nullptr);
    for (int n = 101; n < 300; n += 2)
        DW_CloseDlg(FakeWindow(n));
    EXPECT_EQ(first, DW_FindDlg(FakeWindow(100)));
    EXPECT_EQ(Pointer(1), first->user);
    EXPECT_EQ(Pointer(102), DW_FindDlg(FakeWindow(102))->user);
    EXPECT_EQ(nullptr, DW_FindDlg(FakeWindow(101)));
    // Closes everything so later tests start with no records.
    for (int n = 100; n < 300; ++n)
        DW_CloseDlg(FakeWindow(n));
}

// The class procedure stores what it saw here so the test can check that WM_INITDIALOG reached it.
UINT classProcedureInit = 0;
LPARAM classProcedureParam = 0;

LRESULT CALLBACK ClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        classProcedureInit = message;
        classProcedureParam = lParam;
    }
    // DefDlgProcA is used because the class is registered as a dialog class.
    return DefDlgProcA(window, message, wParam, lParam);
}

TEST(DialogClass, TemplateNamingTheClassGetsItsProcedure)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    DW_CreateDlgClass(instance, "NUVTestDialog", ClassProcedure);
    WNDCLASSEXA registered = {sizeof registered};
    ASSERT_TRUE(GetClassInfoExA(instance, "NUVTestDialog", &registered));
    // The dialog manager needs DLGWINDOWEXTRA bytes of window extra in any class it drives.
    EXPECT_EQ(DLGWINDOWEXTRA, registered.cbWndExtra);

    std::vector<WORD> layout = DialogTemplate("NUVTestDialog");
    // The dialog procedure only has to exist so that WM_INITDIALOG is sent; 0x1234 must reach the
    // class procedure as lParam.
    OwnedWindow dialog(CreateDialogIndirectParamA(instance, reinterpret_cast<DLGTEMPLATE*>(layout.data()), nullptr,
                                                  PassiveDialogProcedure, 0x1234));
    ASSERT_TRUE(dialog.Get());
    EXPECT_EQ("NUVTestDialog", ClassOf(dialog.Get()));
    EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), classProcedureInit);
    EXPECT_EQ(0x1234, classProcedureParam);
}

}  // namespace
