// Window messages the main window answers, for NUV.EXE and its libraries.
#pragma once

#include <windows.h>

enum : UINT {
    WM_NUV_TRAY = 1025,      // tray icon notification, lParam = mouse message
    WM_NUV_SHOW_BOX = 1029,  // wParam text, lParam title: both must outlive a post
    WM_NUV_INVALIDATE_STATUS = 1031,
    WM_NUV_CONNECT_RESULT = 1032,  // socket layer: connect result
    WM_NUV_APPBAR = 1033,          // desktop toolbar notifications while docked
    WM_NUV_GET_STATUS = 1034,
    WM_NUV_GET_OWN_NUMBER = 1035,
    WM_NUV_GET_SERVER_SOCKET = 1037,
    WM_NUV_SEND_NOTE = 1038,
    WM_NUV_LAUNCH_GAME = 1041,  // wParam GAME_INFO*, lParam 600 or 615
    WM_NUV_GET_OWN_GAME = 1043,
    WM_NUV_SOCKET_EVENT = 1074,  // socket layer: event on the server link
    // NUV.EXE's own: the server answered a relay; lParam is a heap
    // RelayAnswer, which the handler takes and frees.
    WM_NUV_RELAY_ANSWER = WM_APP + 1,
};
