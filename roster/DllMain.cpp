// The list is read when the library is attached and written back, with
// every contact's queued messages, when it is detached; the list's font
// and brushes live as long.
#include <windows.h>

#include "ContactStore.h"
#include "ListPainter.h"
#include "RosterState.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        CreateListTools();
        LoadContactList();
    } else if (reason == DLL_PROCESS_DETACH) {
        SaveContactList();
        UnloadContacts();
        DestroyListTools();
    }
    return TRUE;
}
