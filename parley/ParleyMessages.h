// Window messages every parley window understands. The numbers are shared
// with the socket layer (result and event) and fixed between windows.
#pragma once

#include <windows.h>

enum : UINT {
    WM_PARLEY_INIT = 1029,    // lParam: the window's object (a DialogBase)
    WM_PARLEY_CLOSE = 1030,   // close and free the session
    WM_PARLEY_PEER = 1031,    // wParam: a transfer-phase message, whole
    WM_PARLEY_RESULT = 1032,  // connect result: wParam code, lParam socket
    WM_PARLEY_ENTER = 1044,   // wParam 10: Ctrl+Enter in the text box
    WM_PARLEY_EVENT = 1074,   // socket event: low word event, high word error
    // The session's pending error box, posted so that it never opens inside
    // socket dispatch.
    WM_PARLEY_SHOW_ERROR = WM_APP + 1,
};

// WM_COMMAND id sent when the peer closed the connection.
enum : WORD { CMD_PEER_CLOSED = 100 };

// wParam of WM_PARLEY_ENTER.
enum : WPARAM { ENTER_CTRL = 10 };
