/*
 * Lets the user invite one contact to a chat and waits for the answer. Pressing Invite, or the
 * send key in the subject box, disables the box and connects through connectToPeer. Once
 * connected, onConnected posts PEER_CHAT_INVITE carrying the subject. PeerDialog's offer handling,
 * driven from onCommand and onMessage with INVITATION, then leads to onOfferAccepted on an accept,
 * and there the connection leaves link_ for a new chat window.
 */
#include "InviteDialog.h"

#include <richedit.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ChatKeys.h"
#include "ChatWindow.h"
#include "ParleyMessages.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "PeerDialog.h"
#include "RichBox.h"
#include "SocketLink.h"
#include "UserText.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int INVITE_TWIPS = 180;
const int SUBJECT_LIMIT = 1500;
const char TITLE[] = "(NUV) Chat";

// Holds the texts and the decline and accept codes that PeerDialog's offer handling uses for this
// dialog.
const PeerDialog::Offer INVITATION = {TITLE, "Chat", "Your chat invitation was declined.", PEER_CHAT_DECLINE,
                                      PEER_CHAT_ACCEPT};

// The invitation from the subject's first key to the answer.
class InviteDialog final : public PeerDialog {
public:
    InviteDialog(const USER_INFO_STRUCT& peer, unsigned long ownNumber, HWND mainWindow)
        : peer_(peer), ownNumber_(ownNumber), mainWindow_(mainWindow)
    {
    }

private:
    bool onInit() override;
    Reply onCommand(WORD id, WORD code, HWND control) override;
    Reply onNotify(NMHDR& header) override;
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void onSendOffer() override;
    void onConnected() override;
    void onOfferAccepted(const PACKET_DATA* accept) override;

    const USER_INFO_STRUCT peer_;
    const unsigned long ownNumber_;
    const HWND mainWindow_;
    std::unique_ptr<SocketLink> link_;  // null until Invite is pressed; closes the connection it holds
};

bool InviteDialog::onInit()
{
    HWND window = this->window();
    HWND subject = GetDlgItem(window, IDE_INVITE_SUBJECT);
    SetFocus(subject);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("Chat")));
    SetUpRichBox(subject, INVITE_TWIPS, true);
    DW_NewDlg(window, this, nullptr, nullptr);
    SetForegroundWindow(window);
    DW_Center(window, true);
    const std::string nick = NickOf(peer_);
    char text[96];
    std::snprintf(text, sizeof text, "(NUV) Send Chat Invitation To: %s (%ld)", nick.c_str(),
                  static_cast<long>(peer_.userNumber));
    SetWindowTextA(window, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(peer_.userNumber));
    SetDlgItemTextA(window, IDT_INVITE_NUMBER, text);
    SetDlgItemTextA(window, IDT_INVITE_NICK, nick.c_str());
    SendMessageA(subject, EM_EXLIMITTEXT, 0, SUBJECT_LIMIT);
    SetDlgItemTextA(window, IDT_INVITE_STATUS, "Enter a subject and hit 'Invite'...");
    return false;
}

void InviteDialog::onSendOffer()
{
    HWND window = this->window();
    HWND subject = GetDlgItem(window, IDE_INVITE_SUBJECT);
    // A disabled box means the offer is already under way, so a second press or key does not open
    // a second connection.
    if (!IsWindowEnabled(subject))
        return;
    EnableWindow(subject, FALSE);
    EnableWindow(GetDlgItem(window, IDB_INVITE), FALSE);
    GreyOutRichBox(subject);
    SetDlgItemTextA(window, IDT_INVITE_STATUS, "Connecting to user...");
    link_ = connectToPeer(peer_);
}

// The box is limited to SUBJECT_LIMIT characters, and the text is also cut here. The payload is
// therefore at most 1501 bytes with its NUL; for example, "hi" goes out as 3 bytes.
void InviteDialog::onConnected()
{
    std::string subject = WindowText(GetDlgItem(window(), IDE_INVITE_SUBJECT));
    if (subject.size() > static_cast<size_t>(SUBJECT_LIMIT))
        subject.resize(SUBJECT_LIMIT);
    SetDlgItemTextA(window(), IDT_INVITE_STATUS, "Sent Chat Invite. Waiting for Reply...");
    link_->postFirst(PEER_CHAT_INVITE, subject.c_str(), static_cast<int>(subject.size() + 1), ownNumber_, 0);
}

void InviteDialog::onOfferAccepted(const PACKET_DATA*)
{
    // release() takes the socket out of link_, so destroying the dialog's link does not close the
    // connection the chat window now uses.
    OpenChatWindow(peer_, link_->release());  // the chat window takes the connection over
    close();
}

// The answer goes back to the receive loop: non-zero once the dialog closed.
DialogBase::Reply InviteDialog::onCommand(WORD id, WORD, HWND control)
{
    if (id == IDB_INVITE) {
        onSendOffer();
        return 0;
    }
    // onOfferAnswer gives no value for ids it does not handle; those answer 0, so Dispatch keeps
    // handing messages to this window.
    return onOfferAnswer(id, control, INVITATION).value_or(0);
}

DialogBase::Reply InviteDialog::onNotify(NMHDR& header)
{
    const MSGFILTER* key = BoxKeyEvent(header, IDE_INVITE_SUBJECT);
    // Returns 1 only when the filter has taken the key as a request to send.
    return key && FilterSendingBoxKey(window(), *key, IDB_INVITE) ? 1 : 0;
}

DialogBase::Reply InviteDialog::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The offer handling sees each message first; only a zero reply passes the message on to the
    // link.
    if (const Reply reply = onOfferMessage(message, wParam, lParam, link_.get(), INVITATION))
        return reply;
    return onLinkMessage(message, lParam, link_.get(), false);
}

}  // namespace

void OpenInviteDialog(const USER_INFO_STRUCT& peer, unsigned long ownNumber, HWND mainWindow)
{
    auto* dialog = new InviteDialog(peer, ownNumber, mainWindow);
    // When the open fails the object is still the caller's to delete.
    if (!OpenParleyDialog(IDD_INVITE, dialog))
        delete dialog;
}
