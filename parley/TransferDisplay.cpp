/*
 * Refreshes the transfer window from the session: the file's name and number, the sizes done and
 * left, two progress bars and the rate. Each helper sets its control only when the shown value
 * differs and reports whether it did, and the window is painted at once only when something
 * changed.
 */
#include "TransferDisplay.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "FileTexts.h"
#include "ParleyRes.h"
#include "TransferSession.h"

namespace {

// Each text set repaints its control, and between two refreshes most
// figures stand still: only a changed text is set. Returns whether it was.
bool ShowText(HWND window, int id, const std::string& text)
{
    char shown[MAX_PATH + 2] = {};
    const UINT length = GetDlgItemTextA(window, id, shown, sizeof shown);
    if (length == text.size() && text == shown)
        return false;
    SetDlgItemTextA(window, id, text.c_str());
    return true;
}

bool ShowSize(HWND window, int id, DWORD bytes)
{
    return ShowText(window, id, FormatSize(bytes, SizeMode::Plain));
}

// A bar whose hundredth part is 0 keeps its position.
bool ShowBar(HWND window, int id, DWORD done, DWORD size)
{
    // Positions run from 0 to 100: a size of 250000 and 125000 done give a hundredth of 2500 and
    // position 50. Below 100 bytes the hundredth is 0, and the bar is left as it is rather than
    // dividing by zero.
    const DWORD hundredth = size / 100;
    if (hundredth == 0)
        return false;
    const LRESULT position = static_cast<LRESULT>(done / hundredth);
    if (SendDlgItemMessageA(window, id, PBM_GETPOS, 0, 0) == position)
        return false;
    SendDlgItemMessageA(window, id, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    return true;
}

bool ShowRate(HWND window, const TransferSession& session)
{
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap. Only whole
    // seconds count, so the first second shows 0.00KB/sec. Example: 2048000 bytes over 4 s give
    // 500.00KB/sec.
    const DWORD seconds = (GetTickCount() - session.stamp) / 1000;
    char rate[64] = "0.00KB/sec";
    if (seconds >= 1 && session.totalBytes >= 1)
        std::snprintf(rate, sizeof rate, "%.2fKB/sec", session.allDone / static_cast<double>(seconds) / 1024.0);
    return ShowText(window, IDT_XFER_RATE, rate);
}

}  // namespace

void RefreshTransferDisplay(HWND window, const TransferSession& session)
{
    const DWORD fileSize = FindDataSizeLow(session.current);
    bool changed = ShowText(window, IDT_XFER_NAME, FindDataName(session.current));
    char text[64];
    std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(session.fileNumber),
                  static_cast<long>(session.fileCount));
    changed |= ShowText(window, IDT_XFER_FILE_NUMBER, text);
    changed |= ShowSize(window, IDT_XFER_FILE_DONE, session.fileDone);
    changed |= ShowSize(window, IDT_XFER_SIZE, fileSize);
    changed |= ShowSize(window, IDT_XFER_ALL_DONE, session.allDone);
    changed |= ShowSize(window, IDT_XFER_TOTAL, session.totalBytes);
    // Example: file 3 of 10 shows "7 Files" left.
    std::snprintf(text, sizeof text, "%ld Files", static_cast<long>(session.fileCount - session.fileNumber));
    changed |= ShowText(window, IDT_XFER_FILES_LEFT, text);
    changed |= ShowSize(window, IDT_XFER_BYTES_LEFT, session.totalBytes - session.allDone);
    // With a current file of size 0, the bars and rate stay as they were and no immediate paint is
    // made.
    if (fileSize == 0)
        return;
    changed |= ShowBar(window, IDP_XFER_FILE, session.fileDone, fileSize);
    changed |= ShowBar(window, IDP_XFER_ALL, session.allDone, session.totalBytes);
    changed |= ShowRate(window, session);
    // Painted now, not when the socket's messages leave the queue idle.
    if (changed)
        UpdateWindow(window);
}
