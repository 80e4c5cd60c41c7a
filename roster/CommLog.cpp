// Appending to a contact's comm log; open Comm Log dialogs hear of every
// append through the registered "NUVNewEvent" message.
#include "CommLog.h"

#include "CommLogRecord.h"
#include "DataFiles.h"
#include "RosterState.h"
#include "codes.h"
#include "nuv_export.h"
#include "roster.h"

UINT LogChangedMessage()
{
    static const UINT logChanged = RegisterWindowMessageA("NUVNewEvent");
    return logChanged;
}

NUV_EXPORT void DU_LogMsg(USER_INFO_STRUCT user, char* text, int length, bool outgoing)
{
    const std::string path = CommLogPath(user.userNumber);
    AppendToFile(path.c_str(), BuildCommLogRecord(text, length, outgoing, UtcNow()));
    SendMessageA(HWND_BROADCAST, LogChangedMessage(), EVENT_MESSAGE, 0);
}
