// The messages between the scanner window, its coordinating thread and its
// query threads. Thread messages and window messages share numbers but never
// a queue.
#pragma once

#include <windows.h>

enum : UINT {
    // Thread messages.
    SCAN_WORK_REQUEST = WM_USER + 5,  // wParam: the asking thread's id
    SCAN_FINISH = WM_USER + 6,        // to a query thread: end; to the coordinator: one ended
    SCAN_WORK = WM_USER + 7,          // wParam: ServerQuery*
    SCAN_STOP = WM_USER + 9,          // to the coordinator: finish every query thread
    // Window messages.
    SCAN_STOP_PENDING = WM_USER + 8,  // returns nonzero when a stop is pending
    SCAN_QUERY_DONE = WM_USER + 15,   // wParam: ServerQuery*, to the coordinator and then the window
    SCAN_ENDED = WM_USER + 16,
};
