#include "TransferWindow.h"

#include <richedit.h>

#include <cstdio>
#include <string>

#include "ChatKeys.h"
#include "FileListView.h"
#include "FileTimeText.h"
#include "ParleyMessages.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "PeerMessages.h"
#include "RichBox.h"
#include "TransferSession.h"
#include "TransferSteps.h"
#include "codes.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int BOX_TWIPS = 160;
const UINT_PTR START_TIMER = 20;

void SetStatus(HWND window, const TransferSession& session, const char* format)
{
    char text[96];
    std::snprintf(text, sizeof text, format, session.nick().c_str());
    SetDlgItemTextA(window, IDT_XFER_STATUS, text);
}

void OnInit(HWND window, TransferSession* session)
{
    SetFocus(GetDlgItem(window, IDE_XFER_TYPING));
    DW_NewDlg(window, session, nullptr, nullptr);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("File")));
    SetUpRichBox(GetDlgItem(window, IDE_XFER_TYPING), BOX_TWIPS, true);
    SetUpRichBox(GetDlgItem(window, IDE_XFER_PEER), BOX_TWIPS, false);
    if (session->link)
        session->link->reselect(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT);
    char text[96];
    std::snprintf(text, sizeof text, session->receiving() ? "[NUV] Recieving files from %s" : "[NUV] Sending files to %s",
                  session->nick().c_str());
    SetWindowTextA(window, text);
    SetForegroundWindow(window);
    DW_Center(window, true);
    SetDlgItemTextA(window, IDT_XFER_NICK, session->nick().c_str());
    SetStatus(window, *session, "%s");
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(session->peer.userNumber));
    SetDlgItemTextA(window, IDT_XFER_NUMBER, text);
    SetDlgItemTextA(window, IDT_XFER_ELAPSED, "00:00:00");
    SetTimer(window, START_TIMER, 1, nullptr);
}

void OnStartTimer(HWND window, TransferSession& session)
{
    KillTimer(window, START_TIMER);
    if (!session.receiving())
        StartSending(window, session);
}

void Close(HWND window, TransferSession* session)
{
    if (session->modalDepth > 0) {
        session->closeWanted = true; // the box on the stack still uses the session
        return;
    }
    KillTimer(window, START_TIMER);
    delete session; // closes the file, frees the queue and closes the connection
    DW_CloseDlg(window);
    DestroyWindow(window);
}

// A file error box, outside socket dispatch. A close asked for while it is
// open waits until it is answered.
void OnShowError(HWND window, TransferSession* session)
{
    const std::string text = session->pendingError;
    session->pendingError.clear();
    if (text.empty())
        return;
    ++session->modalDepth;
    ShowFileErrorText(text);
    --session->modalDepth;
    if (session->closeWanted)
        Close(window, session);
}

void OnPeerKey(HWND window, LPARAM payload)
{
    const PACKET_DATA& message = HeldMessageOf(payload);
    KeyStroke key;
    if (ParseKeyPayload(message.data, message.length, &key))
        ShowPeerKey(GetDlgItem(window, IDE_XFER_PEER), key);
}

void OnTypingFocus(const TransferSession& session, WORD notification)
{
    if (notification == EN_SETFOCUS)
        session.send(PEER_BACK);
    else if (notification == EN_KILLFOCUS)
        session.send(PEER_AWAY);
}

void OnCommand(HWND window, TransferSession* session, WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDE_XFER_TYPING:
        OnTypingFocus(*session, HIWORD(wParam));
        return;
    case PEER_KEY:
        OnPeerKey(window, lParam);
        return;
    case PEER_AWAY:
        SetStatus(window, *session, "%s (User is Away)");
        return;
    case PEER_BACK:
        SetStatus(window, *session, "%s");
        return;
    case IDB_XFER_SKIP:
        SkipCurrentFile(window, *session);
        return;
    case CMD_PEER_CLOSED:
        SetStatus(window, *session, "%s (User Disconnected)");
        ShowNotice("(NUV) File Xfer", "Other party has closed connection.", "File");
        return;
    case IDCANCEL:
        Close(window, session);
        return;
    default:
        return;
    }
}

void OnPeerMessage(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (session.receiving())
        OnReceiverMessage(window, session, message);
    else
        OnSenderMessage(window, session, message);
}

LRESULT OnNotify(HWND window, TransferSession& session, const NMHDR* header)
{
    if (header->idFrom != IDE_XFER_TYPING || header->code != EN_MSGFILTER)
        return 0;
    const auto* filter = reinterpret_cast<const MSGFILTER*>(header);
    if (filter->msg == WM_KEYDOWN) {
        SendKeyStroke(window, session.link.get(), filter->wParam, filter->lParam);
        MoveCaretToEnd(header->hwndFrom);
    }
    return 0;
}

} // namespace

HWND OpenTransferWindow(TransferSession* session) { return OpenParleyDialog(IDD_TRANSFER, session); }

LRESULT CALLBACK TransferWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PARLEY_INIT) {
        OnInit(window, reinterpret_cast<TransferSession*>(lParam));
        return 0;
    }
    TransferSession* session = TransferSessionOf(window);
    if (!session)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_TIMER:
        if (wParam == START_TIMER)
            OnStartTimer(window, *session);
        return 0;
    case WM_COMMAND:
        OnCommand(window, session, wParam, lParam);
        return 0;
    case WM_NOTIFY:
        return OnNotify(window, *session, reinterpret_cast<const NMHDR*>(lParam));
    case WM_PARLEY_PEER:
        OnPeerMessage(window, *session, *reinterpret_cast<const PACKET_DATA*>(wParam));
        return 0;
    case WM_PARLEY_SHOW_ERROR:
        OnShowError(window, session);
        return 0;
    case WM_PARLEY_EVENT:
        HandleSocketEvent(window, session->link.get(), lParam, true);
        return 0;
    case WM_CLOSE:
    case WM_PARLEY_CLOSE:
        Close(window, session);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
