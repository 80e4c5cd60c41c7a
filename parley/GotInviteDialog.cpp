#include "GotInviteDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ChatWindow.h"
#include "ParleyMessages.h"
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

GOT_CHAT_INFO_STRUCT* InviteOf(HWND window)
{
    DLG_WINDOW_STRUCT* record = DW_FindDlg(window);
    return record ? static_cast<GOT_CHAT_INFO_STRUCT*>(record->user) : nullptr;
}

bool HasSocket(const GOT_CHAT_INFO_STRUCT& invite)
{
    return invite.socket != 0 && invite.socket != INVALID_SOCKET;
}

void ShowArrival(HWND window, const EventHeader& header)
{
    FILETIME time;
    std::memcpy(&time, &header.time, sizeof time);
    char text[DW_FORMAT_FT_SIZE] = {};
    DW_FormatFT(time, text);
    char* space = std::strchr(text, ' ');
    const char* clock = "";
    if (space) {
        *space = '\0';
        clock = space + 1;
    }
    SetDlgItemTextA(window, IDT_GOT_DATE, text);
    SetDlgItemTextA(window, IDT_GOT_TIME, clock);
}

void OnInit(HWND window, GOT_CHAT_INFO_STRUCT* invite)
{
    DW_NewDlg(window, invite, nullptr, nullptr);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("Chat")));
    SetUpRichBox(GetDlgItem(window, IDE_GOT_SUBJECT), INVITE_TWIPS, false);
    SetForegroundWindow(window);
    DW_Center(window, true);
    EventHeader header = {};
    if (invite->eventData)
        std::memcpy(&header, invite->eventData, sizeof header);
    char text[64];
    std::snprintf(text, sizeof text, "(NUV) Chat Invitation from: (%ld)", static_cast<long>(header.sender));
    SetWindowTextA(window, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(header.sender));
    SetDlgItemTextA(window, IDT_GOT_NUMBER, text);
    ShowArrival(window, header);
    SetDlgItemTextA(window, IDT_GOT_NICK, NickOf(invite->user).c_str());
    if (invite->eventData)
        SetDlgItemTextA(window, IDE_GOT_SUBJECT, InviteSubject(invite->eventData).c_str());
}

void Close(HWND window, GOT_CHAT_INFO_STRUCT* invite)
{
    ReleaseEvent(invite->event);
    delete invite;
    DW_CloseDlg(window);
    DestroyWindow(window);
}

void OnAccept(HWND window, GOT_CHAT_INFO_STRUCT* invite)
{
    DS_WPacket(static_cast<unsigned>(invite->socket), PEER_CHAT_ACCEPT, nullptr, 0);
    OpenChatWindow(invite->user, static_cast<unsigned>(invite->socket));
    Close(window, invite);
}

// The decline is the last word on the connection.
void SendDecline(const GOT_CHAT_INFO_STRUCT& invite)
{
    DS_WPacket(static_cast<unsigned>(invite.socket), PEER_CHAT_DECLINE, nullptr, 0);
    if (HasSocket(invite))
        closesocket(invite.socket);
}

void OnDecline(HWND window, GOT_CHAT_INFO_STRUCT* invite)
{
    SendDecline(*invite);
    Close(window, invite);
}

} // namespace

void OpenGotInviteDialog(const GOT_CHAT_INFO_STRUCT& info, void* event)
{
    auto* invite = new GOT_CHAT_INFO_STRUCT(info);
    invite->event = event;
    if (!OpenParleyDialog(IDD_GOT_INVITE, invite)) {
        // Without a dialog the invitation is answered as declined.
        SendDecline(*invite);
        ReleaseEvent(event);
        delete invite;
    }
}

LRESULT CALLBACK GotInviteDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PARLEY_INIT) {
        OnInit(window, reinterpret_cast<GOT_CHAT_INFO_STRUCT*>(lParam));
        return 0;
    }
    GOT_CHAT_INFO_STRUCT* invite = InviteOf(window);
    if (!invite)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDB_GOT_ACCEPT)
            OnAccept(window, invite);
        else if (LOWORD(wParam) == IDCANCEL)
            OnDecline(window, invite);
        return 0;
    case WM_CLOSE:
        OnDecline(window, invite);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
