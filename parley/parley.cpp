// The chat and file transfer library's exports. The file transfer windows
// are not built yet: an offer handed here is declined and released at once.
#include "parley.h"

#include "GotInviteDialog.h"
#include "InviteDialog.h"
#include "RosterHooks.h"
#include "codes.h"
#include "conduit.h"
#include "nuv_export.h"

NUV_EXPORT void DC_SendInvite(USER_INFO_STRUCT peer, unsigned long ownNumber, void* mainWindow)
{
    OpenInviteDialog(peer, ownNumber, static_cast<HWND>(mainWindow));
}

NUV_EXPORT void DC_ShowInvite(GOT_CHAT_INFO_STRUCT* info, void* event)
{
    if (info)
        OpenGotInviteDialog(*info, event);
}

NUV_EXPORT void DC_SendFiles(USER_INFO_STRUCT, unsigned long, void*) {}

NUV_EXPORT void DC_ShowFile(GOT_CHAT_INFO_STRUCT* info, void* event)
{
    if (info) {
        DS_WPacket(static_cast<unsigned>(info->socket), PEER_FILE_DECLINE, nullptr, 0);
        if (info->socket != 0 && info->socket != INVALID_SOCKET)
            closesocket(info->socket);
    }
    ReleaseEvent(event);
}
