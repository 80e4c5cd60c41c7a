// Appending to a contact's comm log; open Comm Log dialogs hear of every
// append through the registered "NUVNewEvent" message.
#include "CommLogRecord.h"
#include "DataFiles.h"
#include "RosterState.h"
#include "codes.h"
#include "nuv_export.h"
#include "roster.h"

NUV_EXPORT void DU_LogMsg(USER_INFO_STRUCT user, char* text, int length, bool outgoing)
{
    static const UINT logChanged = RegisterWindowMessageA("NUVNewEvent");
    const std::string path = CommLogPath(user.userNumber);
    AppendToFile(path.c_str(), BuildCommLogRecord(text, length, outgoing, UtcNow()));
    SendMessageA(HWND_BROADCAST, logChanged, EVENT_MESSAGE, 0);
}
