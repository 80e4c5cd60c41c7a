#include "TransferWindow.h"

#include <richedit.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ChatKeys.h"
#include "FileListView.h"
#include "FileTimeText.h"
#include "FileWindow.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "PeerMessages.h"
#include "RichBox.h"
#include "TransferSession.h"
#include "TransferDisplay.h"
#include "TransferSteps.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int BOX_TWIPS = 160;
// The figures are shown a few times a second, not after every block: at
// thousands of blocks a second the window would spend the transfer painting.
const UINT_PTR DISPLAY_TIMER = 21;
const UINT DISPLAY_EVERY_MS = 250;

void SetStatus(HWND window, const TransferSession& session, const char* format)
{
    char text[96];
    std::snprintf(text, sizeof text, format, session.nick().c_str());
    SetDlgItemTextA(window, IDT_XFER_STATUS, text);
}

void OnStart(HWND window, TransferSession& session)
{
    if (!session.receiving())
        StartSending(window, session);
}

void OnPeerKey(HWND window, LPARAM payload)
{
    const PACKET_DATA& message = HeldMessageOf(payload);
    KeyStroke key;
    if (ParseKeyPayload(message.data, message.length, &key))
        ShowPeerKey(GetDlgItem(window, IDE_XFER_PEER), key);
}

// The transfer itself; the window owns the session from the init message on.
class TransferWindow final : public FileWindow {
public:
    explicit TransferWindow(TransferSession* session) : FileWindow(std::unique_ptr<TransferSession>(session)) {}
    // For a window that could not be made: the session goes back to its giver.
    TransferSession* giveBack() { return session_.release(); }

private:
    bool onInit() override;
    Reply onCommand(WORD id, WORD code, HWND control) override;
    Reply onNotify(NMHDR& header) override;
    void onStart() override { OnStart(window(), *session_); }
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onPeerMessage(const PACKET_DATA& message) override { OnTransferMessage(window(), *session_, message); }
    bool onTimer(UINT_PTR id) override;
    void onSocketEvent(LPARAM lParam);

    void onShowError();
};

bool TransferWindow::onInit()
{
    HWND window = this->window();
    TransferSession* session = session_.get();
    SetFocus(GetDlgItem(window, IDE_XFER_TYPING));
    DW_NewDlg(window, this, nullptr, nullptr);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("File")));
    SetUpRichBox(GetDlgItem(window, IDE_XFER_TYPING), BOX_TWIPS, true);
    SetUpRichBox(GetDlgItem(window, IDE_XFER_PEER), BOX_TWIPS, false);
    if (session->link) {
        // Block by block, each side waits for the other's message.
        if (!session->windowed)
            SendWithoutDelay(session->link->socket());
        session->link->reselect(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT);
    }
    char text[96];
    std::snprintf(text, sizeof text,
                  session->receiving() ? "[NUV] Recieving files from %s" : "[NUV] Sending files to %s",
                  session->nick().c_str());
    SetWindowTextA(window, text);
    SetForegroundWindow(window);
    DW_Center(window, true);
    SetDlgItemTextA(window, IDT_XFER_NICK, session->nick().c_str());
    SetStatus(window, *session, "%s");
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(session->peer.userNumber));
    SetDlgItemTextA(window, IDT_XFER_NUMBER, text);
    SetDlgItemTextA(window, IDT_XFER_ELAPSED, "00:00:00");
    startSoon();
    SetTimer(window, DISPLAY_TIMER, DISPLAY_EVERY_MS, nullptr);
    return false;
}

bool TransferWindow::onTimer(UINT_PTR id)
{
    if (id != DISPLAY_TIMER)
        return FileWindow::onTimer(id);
    if (session_->fileNumber != 0 && !session_->allSent)
        RefreshTransferDisplay(window(), *session_);
    return true;
}

void TransferWindow::onSocketEvent(LPARAM lParam)
{
    HandleSocketEvent(window(), session_->link.get(), lParam, true);
    const WORD event = LOWORD(lParam);
    if (HIWORD(lParam) == 0 && (event == DS_EVENT_READ || event == FD_WRITE || event == DS_EVENT_CLOSE))
        AfterSocketEvent(window(), *session_);
}

// A file error box, outside socket dispatch. A close asked for while it is
// open waits until it is answered.
void TransferWindow::onShowError()
{
    TransferSession& session = *session_;
    const std::string text = session.pendingError;
    session.pendingError.clear();
    if (text.empty())
        return;
    ++session.modalDepth;
    ShowFileErrorText(text);
    --session.modalDepth;
    if (session.closeWanted)
        closeWhenFree();
}

DialogBase::Reply TransferWindow::onCommand(WORD id, WORD code, HWND control)
{
    HWND window = this->window();
    TransferSession& session = *session_;
    switch (id) {
    case IDE_XFER_TYPING:
        SendTypingFocus(session.link.get(), code);
        break;
    case PEER_KEY:
        OnPeerKey(window, reinterpret_cast<LPARAM>(control));
        break;
    case PEER_AWAY:
        SetStatus(window, session, "%s (User is Away)");
        break;
    case PEER_BACK:
        SetStatus(window, session, "%s");
        break;
    case IDB_XFER_SKIP:
        SkipCurrentFile(window, session);
        break;
    case CMD_PEER_CLOSED:
        SetStatus(window, session, "%s (User Disconnected)");
        ShowNotice("(NUV) File Xfer", "Other party has closed connection.", "File");
        break;
    case IDCANCEL:
        closeWhenFree();
        break;
    default:
        break;
    }
    return 0;
}

DialogBase::Reply TransferWindow::onNotify(NMHDR& header)
{
    // No hot keys here: Ctrl+G and Ctrl+S go to the peer as keys.
    const MSGFILTER* key = BoxKeyEvent(header, IDE_XFER_TYPING);
    return key && FilterTypingKey(window(), session_->link.get(), *key, nullptr) ? 1 : 0;
}

DialogBase::Reply TransferWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PARLEY_SHOW_ERROR:
        onShowError();
        return 0;
    case WM_PARLEY_EVENT:
        onSocketEvent(lParam);
        return 0;
    default:
        return FileWindow::onMessage(message, wParam, lParam);
    }
}

}  // namespace

bool HandOverToTransfer(std::unique_ptr<TransferSession>& session)
{
    auto* transfer = new TransferWindow(session.get());
    if (!OpenParleyDialog(IDD_TRANSFER, transfer)) {
        transfer->giveBack();  // the caller keeps its session
        delete transfer;
        return false;
    }
    session->view.reset();  // the list view goes with the window it came from
    session.release();      // the session is the transfer window's now
    return true;
}
