// The records of the open dialogs, keyed by window. Only the window thread
// touches it: dialogs are created, found and closed there.
#pragma once

#include <windows.h>

// Gives a keyboard message aimed at a registered dialog (or one of its
// controls) to IsDialogMessage, so Tab, Enter and Escape work in modeless
// dialogs. True when the dialog took the message.
bool RouteToDialog(MSG& message);
