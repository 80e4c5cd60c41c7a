/*
 * Copies the header's stored time into a FILETIME, formats it through the window layer, and splits
 * the text at its first space between two boxes.
 */
#include "ArrivalTime.h"

#include <cstring>

#include "facade.h"

void ShowArrival(HWND window, const EventHeader& header, int dateId, int timeId)
{
    FILETIME time;
    std::memcpy(&time, &header.time, sizeof time);
    char text[DW_FORMAT_FT_SIZE] = {};
    DW_FormatFT(time, text);
    char* space = std::strchr(text, ' ');
    const char* clock = "";
    // Without a space, the whole text goes to the date box and the time box is emptied.
    if (space) {
        *space = '\0';
        clock = space + 1;
    }
    SetDlgItemTextA(window, dateId, text);
    SetDlgItemTextA(window, timeId, clock);
}
