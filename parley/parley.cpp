// The chat and file transfer library's exports.
#include "parley.h"

#include "GotFilesDialog.h"
#include "GotInviteDialog.h"
#include "InviteDialog.h"
#include "ParleyRosterHooks.h"
#include "SendFilesDialog.h"
#include "nuv_export.h"

// The peer record is passed on by value, and the opaque main window pointer is only cast to the
// dialog's owner handle.
NUV_EXPORT void DC_SendInvite(USER_INFO_STRUCT peer, unsigned long ownNumber, void* mainWindow)
{
    OpenInviteDialog(peer, ownNumber, static_cast<HWND>(mainWindow));
}

NUV_EXPORT void DC_ShowInvite(GOT_CHAT_INFO_STRUCT* info, void* event)
{
    // A null record opens nothing, and unlike DC_ShowFile the event is not released here.
    if (info)
        OpenGotInviteDialog(*info, event);
}

NUV_EXPORT void DC_SendFiles(USER_INFO_STRUCT peer, unsigned long ownNumber, void* mainWindow)
{
    OpenSendFilesDialog(peer, ownNumber, static_cast<HWND>(mainWindow));
}

NUV_EXPORT void DC_ShowFile(GOT_CHAT_INFO_STRUCT* info, void* event)
{
    // A file offer needs its event data too. Without it no dialog takes the event, so it goes
    // straight back through ReleaseEvent.
    if (info && info->eventData)
        OpenGotFilesDialog(*info, event);
    else
        ReleaseEvent(event);
}
