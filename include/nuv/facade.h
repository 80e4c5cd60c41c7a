// facade: the window layer. Owns the message loop, the skinned main window's
// class, dialog classes with their per-dialog record, and a few drawing and
// formatting services shared by every deliverable.
#pragma once

#include <windows.h>

// One per open dialog, from DW_NewDlg to DW_CloseDlg. The second field is
// the dialog's own state, hung there by the dialog's init handler.
struct DLG_WINDOW_STRUCT {
    HWND window;
    void* user;
    void* extra1;
    void* extra2;
};

enum { DW_FORMAT_FT_SIZE = 64 };  // room DW_FormatFT needs in `out`

extern "C" {
void DW_Init(void);
HWND DW_CreateMain(const char* className, WNDPROC procedure, int x, int y, int width, int height, HINSTANCE instance);
int DW_MSGLoop(void);
void DW_Idle(void);
void DW_CreateDlgClass(HINSTANCE instance, const char* className, WNDPROC procedure);
DLG_WINDOW_STRUCT* DW_NewDlg(HWND window, void* user, void* extra1, void* extra2);
DLG_WINDOW_STRUCT* DW_FindDlg(HWND window);
void DW_CloseDlg(HWND window);
void DW_Center(HWND window, bool onScreen);
void DW_ReRound(HWND window);
void DW_PaintNC(HWND window);
void DW_PaintMenuNC(HDC dc);
void DW_Info(const char* title, const char* text, HICON icon);
HWND DW_ShowBalloon(const char* text);
void DW_FormatFT(FILETIME time, char* out);
void DW_Strip(char* field, int width);
}
