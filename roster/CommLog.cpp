// Appending to a contact's comm log; open Comm Log dialogs hear of every
// append through the registered "NUVNewEvent" message.
#include "CommLog.h"

#include <functional>
#include <unordered_set>

#include "BinaryFile.h"
#include "CommLogRecord.h"
#include "DataFiles.h"
#include "ErrorReporter.h"
#include "RosterState.h"
#include "codes.h"
#include "nuv_export.h"
#include "roster.h"

UINT LogChangedMessage()
{
    static const UINT logChanged = RegisterWindowMessageA("NUVNewEvent");
    return logChanged;
}

namespace {

enum : uint32_t { RECORD_HEAD = 16, RECORD_TAIL = 4 };

// Where the log's last whole record ends, read from the records' lengths.
uint32_t EndOfWholeRecords(BinaryFile& log)
{
    const uint32_t size = log.size();
    uint32_t end = 0;
    uint32_t textLength = 0;
    while (size - end >= RECORD_HEAD && log.seek(end) &&
           log.read(&textLength, sizeof textLength) == sizeof textLength && textLength <= COMM_LOG_MAX_TEXT &&
           size - end >= RECORD_HEAD + textLength + RECORD_TAIL)
        end += RECORD_HEAD + textLength + RECORD_TAIL;
    return end;
}

// Only an earlier run killed while appending leaves a cut record behind (a
// failed append of this run is cut off at once), so each log is walked at
// its first append since the library was loaded, not at every message.
bool FirstAppendSinceLoad(uint32_t number)
{
    static std::unordered_set<uint32_t> walked;
    return walked.insert(number).second;
}

}  // namespace

NUV_EXPORT void DU_LogMsg(USER_INFO_STRUCT user, char* text, int length, bool outgoing)
{
    const std::string path = CommLogPath(user.userNumber);
    std::function<uint32_t(BinaryFile&)> wholeLength;
    if (FirstAppendSinceLoad(user.userNumber))
        wholeLength = EndOfWholeRecords;
    if (!AppendRecord(path.c_str(), BuildCommLogRecord(text, length, outgoing, UtcNow()), wholeLength))
        ErrorReporter().debugLog("Could not append to %s", path.c_str());
    // Windows of this thread (the Comm Log dialogs) are called at once, so
    // they have reloaded when this returns; any other program's windows are
    // only notified, so that one that hangs cannot hang the list with it.
    SendNotifyMessageA(HWND_BROADCAST, LogChangedMessage(), EVENT_MESSAGE, 0);
}
