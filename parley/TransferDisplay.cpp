#include "TransferDisplay.h"

#include <commctrl.h>

#include <cstdio>

#include "FileTexts.h"
#include "ParleyRes.h"
#include "TransferSession.h"

namespace {

void ShowSize(HWND window, int id, DWORD bytes)
{
    SetDlgItemTextA(window, id, FormatSize(bytes, SizeMode::Plain).c_str());
}

// A bar whose hundredth part is 0 keeps its position.
void ShowBar(HWND window, int id, DWORD done, DWORD size)
{
    const DWORD hundredth = size / 100;
    if (hundredth != 0)
        SendDlgItemMessageA(window, id, PBM_SETPOS, done / hundredth, 0);
}

void ShowRate(HWND window, const TransferSession& session)
{
    const DWORD seconds = (GetTickCount() - session.stamp) / 1000;
    char rate[64] = "0.00KB/sec";
    if (seconds >= 1 && session.totalBytes >= 1)
        std::snprintf(rate, sizeof rate, "%.2fKB/sec", session.allDone / static_cast<double>(seconds) / 1024.0);
    SetDlgItemTextA(window, IDT_XFER_RATE, rate);
}

}  // namespace

void RefreshTransferDisplay(HWND window, const TransferSession& session)
{
    char text[64];
    SetDlgItemTextA(window, IDT_XFER_NAME, FindDataName(session.current).c_str());
    std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(session.fileNumber),
                  static_cast<long>(session.fileCount));
    SetDlgItemTextA(window, IDT_XFER_FILE_NUMBER, text);
    const DWORD fileSize = FindDataSizeLow(session.current);
    ShowSize(window, IDT_XFER_FILE_DONE, session.fileDone);
    ShowSize(window, IDT_XFER_SIZE, fileSize);
    ShowSize(window, IDT_XFER_ALL_DONE, session.allDone);
    ShowSize(window, IDT_XFER_TOTAL, session.totalBytes);
    std::snprintf(text, sizeof text, "%ld Files", static_cast<long>(session.fileCount - session.fileNumber));
    SetDlgItemTextA(window, IDT_XFER_FILES_LEFT, text);
    ShowSize(window, IDT_XFER_BYTES_LEFT, session.totalBytes - session.allDone);
    if (fileSize == 0)
        return;
    ShowBar(window, IDP_XFER_FILE, session.fileDone, fileSize);
    ShowBar(window, IDP_XFER_ALL, session.allDone, session.totalBytes);
    ShowRate(window, session);
    UpdateWindow(window);
}
