// The message dialog library's exports.
#include "courier.h"

#include "SendWindow.h"
#include "ShowWindow.h"
#include "nuv_export.h"

// The user record arrives by value; MakeSendRequest adds the peer port and both timeouts.
NUV_EXPORT void DM_Send(USER_INFO_STRUCT user, unsigned short status, unsigned long ownNumber, HWND mainWindow)
{
    OpenSendWindow(MakeSendRequest(user, status, ownNumber, mainWindow));
}

NUV_EXPORT void DM_Show(GOT_MSG_INFO_STRUCT* info, void* event)
{
    OpenShowWindow(info, event);
}

// Any nonzero accepted counts as accepted.
NUV_EXPORT BOOL DM_RelayAnswer(unsigned long addressee, BOOL accepted, const char* reason)
{
    return AnswerRelay(addressee, accepted != FALSE, reason) ? TRUE : FALSE;
}
