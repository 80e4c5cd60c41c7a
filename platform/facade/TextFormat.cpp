// Text services without windows: display text for file times and the
// cleaning of fixed-width text fields that arrive from the network.
#include "facade.h"

#include <cstdio>

#include "FieldText.h"
#include "nuv_export.h"

NUV_EXPORT void DW_FormatFT(FILETIME time, char* out)
{
    if (!out)
        return;
    out[0] = '\0';
    SYSTEMTIME utc;
    SYSTEMTIME local;
    // Converting through the time zone rules of that date keeps old log
    // entries right across daylight saving changes.
    if (!FileTimeToSystemTime(&time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return;
    snprintf(out, DW_FORMAT_FT_SIZE, "%02u/%02u/%04u %02u:%02u:%02u", local.wMonth, local.wDay, local.wYear,
             local.wHour, local.wMinute, local.wSecond);
}

NUV_EXPORT void DW_Strip(char* field, int width)
{
    StripField(field, width);
}
