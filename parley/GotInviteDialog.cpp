/*
 * Shows a received chat invitation and answers it on the socket it came on. OpenGotInviteDialog
 * copies the invitation and its event into the dialog, which fills in the sender, the arrival time
 * and the subject from the event block. Accept sends PEER_CHAT_ACCEPT and hands the socket to a
 * new chat window; Decline sends PEER_CHAT_DECLINE through SendDecline. The event is released when
 * the window is destroyed, or at once when the dialog cannot open.
 */
#include "GotInviteDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ChatWindow.h"
#include "ArrivalTime.h"
#include "OwnedSocket.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerMessages.h"
#include "RichBox.h"
#include "ParleyRosterHooks.h"
#include "UserText.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int INVITE_TWIPS = 180;

// Both 0 and INVALID_SOCKET count as no connection.
bool HasSocket(const GOT_CHAT_INFO_STRUCT& invite)
{
    return invite.socket != 0 && invite.socket != INVALID_SOCKET;
}

// Owns a copy of the invitation; the event is released when the window goes.
class GotInviteDialog final : public DialogBase {
public:
    explicit GotInviteDialog(const GOT_CHAT_INFO_STRUCT& invite) : invite_(invite) {}

private:
    bool onInit() override
    {
        HWND window = this->window();
        DW_NewDlg(window, this, nullptr, nullptr);
        SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("Chat")));
        SetUpRichBox(GetDlgItem(window, IDE_GOT_SUBJECT), INVITE_TWIPS, false);
        SetForegroundWindow(window);
        DW_Center(window, true);
        // Zeroed first, so an invitation without event data shows sender 0 and no subject instead
        // of reading through a null pointer.
        EventHeader header = {};
        if (invite_.eventData)
            std::memcpy(&header, invite_.eventData, sizeof header);
        char text[64];
        std::snprintf(text, sizeof text, "(NUV) Chat Invitation from: (%ld)", static_cast<long>(header.sender));
        SetWindowTextA(window, text);
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(header.sender));
        SetDlgItemTextA(window, IDT_GOT_NUMBER, text);
        ShowArrival(window, header, IDT_GOT_DATE, IDT_GOT_TIME);
        SetDlgItemTextA(window, IDT_GOT_NICK, NickOf(invite_.user).c_str());
        if (invite_.eventData)
            SetDlgItemTextA(window, IDE_GOT_SUBJECT, InviteSubject(invite_.eventData).c_str());
        return true;
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDB_GOT_ACCEPT)
            onAccept();
        else if (id == IDCANCEL)
            onDecline();
        return 0;
    }

    // Every way out, whether Accept, Decline or a plain close, ends here, so the event is released
    // exactly once per window.
    void onDestroy() override
    {
        ReleaseEvent(invite_.event);
        DW_CloseDlg(window());
    }

    void onAccept()
    {
        // The accept goes out before the socket is handed on, so the chat window starts on a
        // connection that has already been answered.
        DS_WPacket(static_cast<unsigned>(invite_.socket), PEER_CHAT_ACCEPT, nullptr, 0);
        OpenChatWindow(invite_.user, static_cast<SOCKET>(invite_.socket));
        close();
    }

    void onDecline();

    GOT_CHAT_INFO_STRUCT invite_;
};

// The decline is the last word on the connection.
void SendDecline(const GOT_CHAT_INFO_STRUCT& invite)
{
    // Made before the send, so it is destroyed only after the decline has been written. When there
    // is no usable socket it holds INVALID_SOCKET.
    const OwnedSocket socket(HasSocket(invite) ? static_cast<SOCKET>(invite.socket) : INVALID_SOCKET);
    DS_WPacket(static_cast<unsigned>(invite.socket), PEER_CHAT_DECLINE, nullptr, 0);
}

void GotInviteDialog::onDecline()
{
    SendDecline(invite_);
    close();
}

}  // namespace

void OpenGotInviteDialog(const GOT_CHAT_INFO_STRUCT& info, void* event)
{
    // The copy carries `event`, so onDestroy can release it later.
    GOT_CHAT_INFO_STRUCT invite = info;
    invite.event = event;
    auto* dialog = new GotInviteDialog(invite);
    if (!OpenParleyDialog(IDD_GOT_INVITE, dialog)) {
        // Without a dialog the invitation is answered as declined.
        SendDecline(invite);
        ReleaseEvent(event);
        delete dialog;
    }
}
