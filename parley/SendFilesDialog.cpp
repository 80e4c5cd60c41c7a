/*
 * Runs the sending side of a file offer. The window fills the session's queue and description;
 * Send or Ctrl+Enter locks the controls and connects; once connected it sends PEER_FILE_OFFER, and
 * while waiting it answers the receiver's list requests one entry per message. An accepted offer
 * resets the file index, settles whether the transfer is windowed and hands the session to the
 * transfer window before closing, while a decline, a cancel or a failed connect closes through
 * PeerDialog's handlers.
 */
#include "SendFilesDialog.h"

#include <richedit.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ChatKeys.h"
#include "FileListStore.h"
#include "FileListView.h"
#include "FileOptionsDialog.h"
#include "FileQueueEdit.h"
#include "FileWindow.h"
#include "FileWire.h"
#include "MenuAtCursor.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "RichBox.h"
#include "TransferSession.h"
#include "TransferWindow.h"
#include "XferSettings.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int DESCRIPTION_TWIPS = 180;
const int DESCRIPTION_LIMIT = 1498;
const size_t OFFER_BUFFER = 1700;
const char TITLE[] = "(NUV) File Xfer";
const PeerDialog::Offer FILE_OFFER = {TITLE, "File", "Your file transfer was declined.", PEER_FILE_DECLINE,
                                      PEER_FILE_ACCEPT};
// StartOffer disables all of these, and from then on the description's enabled state marks an
// offer as under way.
const int LOCKED_WHILE_SENDING[] = {IDE_FILES_DESCRIPTION, IDB_SEND_SEND, IDB_SEND_ADD,    IDB_SEND_DELETE,
                                    IDB_SEND_LOAD,         IDB_SEND_SAVE, IDL_FILES_QUEUE, IDB_SEND_OPTIONS};

void SetStatus(HWND window, const char* text)
{
    SetDlgItemTextA(window, IDT_FILES_STATUS, text);
}

// Once the window is up: the last list, and the file chooser, as the
// options say.
void OnStart(HWND window, TransferSession& session)
{
    // SLoad and SAdd are among the keys that IsLegacyFolderKey keeps a nick from reading as a
    // folder key.
    if (ReadXferInt("SLoad") > 0) {
        LoadFileList(window, session, false);
        ShowQueueTotals(window, session);
    }
    if (ReadXferInt("SAdd") <= 0)
        AddFromOpenDialog(window, session);
}

// The files' offer: locks the queue and connects, the offer goes once the
// connection is made.
bool StartOffer(HWND window, TransferSession& session)
{
    HWND description = GetDlgItem(window, IDE_FILES_DESCRIPTION);
    // A second Send or Ctrl+Enter after the lock finds the description disabled and returns false,
    // so no second connection is made.
    if (!IsWindowEnabled(description))
        return false;
    if (session.queuedCount() == 0) {
        ShowNotice(TITLE, "You have not selected any files to send.", "File");
        return false;
    }
    GreyOutRichBox(description);
    for (int id : LOCKED_WHILE_SENDING)
        EnableWindow(GetDlgItem(window, id), FALSE);
    SetStatus(window, "Connecting to user...");
    return true;
}

// The next entry of the list from the list index on, or its end.
void SendNextListEntry(HWND window, TransferSession& session)
{
    // fileNumber becomes the slot after the one sent, so the next call looks past it; when no slot
    // is left, PEER_FILE_LAST ends the list.
    const int slot = session.nextFilled(session.fileNumber);
    if (slot < 0) {
        session.send(PEER_FILE_LAST);
        SetStatus(window, "Done Sending. Waiting for reply...");
        return;
    }
    session.fileNumber = slot + 1;
    const FindData data = session.queue[slot]->wire();
    session.send(PEER_FILE_INFO, data.bytes, FIND_DATA_SIZE);
}

// The offer up to its answer. The session is the window's until an accepted
// offer hands it to the transfer window.
class SendFilesDialog final : public FileWindow {
public:
    explicit SendFilesDialog(std::unique_ptr<TransferSession> session) : FileWindow(std::move(session)) {}

private:
    bool onInit() override;
    Reply onCommand(WORD id, WORD code, HWND control) override;
    Reply onNotify(NMHDR& header) override;
    void onStart() override { OnStart(window(), *session_); }
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onPeerMessage(const PACKET_DATA& message) override;

    void onSendOffer() override;
    void onConnected() override;
    void onOfferAccepted(const PACKET_DATA* accept) override;
};

bool SendFilesDialog::onInit()
{
    HWND window = this->window();
    TransferSession& session = *session_;
    HWND description = GetDlgItem(window, IDE_FILES_DESCRIPTION);
    SetFocus(description);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("File")));
    DW_NewDlg(window, this, nullptr, nullptr);
    SetUpRichBox(description, DESCRIPTION_TWIPS, true);
    SetForegroundWindow(window);
    DW_Center(window, true);
    session.view.reset(new FileListView(GetDlgItem(window, IDL_FILES_QUEUE), true));
    const std::string nick = session.nick();
    char text[128];
    // The 128-byte buffer cuts off a long nick in the title.
    std::snprintf(text, sizeof text, "(NUV) Send File(s) To: %s (%ld)", nick.c_str(),
                  static_cast<long>(session.peer.userNumber));
    SetWindowTextA(window, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(session.peer.userNumber));
    SetDlgItemTextA(window, IDT_FILES_NUMBER, text);
    SetDlgItemTextA(window, IDT_SEND_NICK, nick.c_str());
    SendMessageA(description, EM_EXLIMITTEXT, 0, DESCRIPTION_LIMIT);
    SetStatus(window, "Choose files and hit 'Send'...");
    startSoon();
    return false;
}

void SendFilesDialog::onSendOffer()
{
    if (StartOffer(window(), *session_))
        session_->link = connectToPeer(session_->peer);
}

void SendFilesDialog::onConnected()
{
    TransferSession& session = *session_;
    ShowQueueTotals(window(), session);
    std::string description = WindowText(GetDlgItem(window(), IDE_FILES_DESCRIPTION));
    // The windowed choice is fixed when the offer is made, and onOfferAccepted uses this value,
    // not the setting at that later time.
    session.offeredWindow = WindowedTransfersAllowed();
    const std::string payload = BuildOfferPayload(session.queuedBytes(), session.queuedCount(),
                                                  description.substr(0, OFFER_BUFFER - 13), session.offeredWindow);
    SetStatus(window(), "Sent File Info. Waiting for Reply...");
    session.link->postFirst(PEER_FILE_OFFER, payload.data(), static_cast<int>(payload.size()), session.ownNumber, 0);
}

void SendFilesDialog::onOfferAccepted(const PACKET_DATA* accept)
{
    session_->fileNumber = 0;
    // The transfer is windowed only when this side offered it and the peer's reply is non-empty
    // and takes the offer in its bytes.
    session_->windowed = session_->offeredWindow && accept && AcceptTakesWindow(accept->data, accept->length);
    // The session is handed on before close(), so the transfer window already holds it when this
    // window goes.
    HandOverToTransfer(session_);
    close();
}

// The answer goes back to the receive loop: non-zero once the dialog closed.
DialogBase::Reply SendFilesDialog::onCommand(WORD id, WORD, HWND control)
{
    HWND window = this->window();
    TransferSession& session = *session_;
    switch (id) {
    case IDB_SEND_SEND:
        onSendOffer();
        return 0;
    case IDB_SEND_ADD:
        AddFromOpenDialog(window, session);
        return 0;
    case IDB_SEND_DELETE:
        DeleteSelectedFiles(window, session);
        return 0;
    case IDB_SEND_SAVE:
        SaveFileList(window, session);
        return 0;
    case IDB_SEND_LOAD:
        LoadFileList(window, session, true);
        ShowQueueTotals(window, session);
        return 0;
    case IDB_SEND_OPTIONS:
        ShowFileOptions(window);
        return 0;
    default:
        // Commands not listed here go to the offer's answer, and anything it does not take gives
        // 0; a 1 from it means the window has closed.
        return onOfferAnswer(id, control, FILE_OFFER).value_or(0);
    }
}

DialogBase::Reply SendFilesDialog::onNotify(NMHDR& header)
{
    if (const MSGFILTER* key = BoxKeyEvent(header, IDE_FILES_DESCRIPTION))
        return FilterSendingBoxKey(window(), *key, IDB_SEND_SEND) ? 1 : 0;
    if (header.idFrom != IDL_FILES_QUEUE)
        return 0;
    // A right-click on the queue opens the IDM_FILES menu, and every other queue notification goes
    // to the list view along with the session.
    if (header.code == NM_RCLICK)
        ShowMenuAtCursor(ParleyInstance(), IDM_FILES, window());
    else
        session_->view->onNotify(&header, *session_);
    return 0;
}

DialogBase::Reply SendFilesDialog::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Offer messages are tried first, and only an empty Reply falls through to FileWindow.
    if (const Reply reply = onOfferMessage(message, wParam, lParam, link(), FILE_OFFER))
        return reply;
    return FileWindow::onMessage(message, wParam, lParam);
}

// The receiver asked for the list of files offered: one entry a message.
void SendFilesDialog::onPeerMessage(const PACKET_DATA& message)
{
    if (message.type == PEER_LIST_REQUEST) {
        SetStatus(window(), "Sending file list to user...");
        // A list request always restarts from the first slot, even after an earlier list.
        session_->fileNumber = 0;
        SendNextListEntry(window(), *session_);
    } else if (message.type == PEER_FILE_INFO) {
        // Each PEER_FILE_INFO from the receiver asks for the next entry, so the entries go out one
        // per round trip.
        SendNextListEntry(window(), *session_);
    }
}

}  // namespace

void OpenSendFilesDialog(const USER_INFO_STRUCT& peer, unsigned long ownNumber, HWND mainWindow)
{
    auto session = std::make_unique<TransferSession>();
    session->peer = peer;
    session->ownNumber = ownNumber;
    session->mainWindow = mainWindow;
    auto* dialog = new SendFilesDialog(std::move(session));
    // A dialog that could not be opened is deleted here.
    if (!OpenParleyDialog(IDD_SEND_FILES, dialog))
        delete dialog;
}
