// The wizard library's exports: the two wizards and the routing of their
// server replies.
#include "enlist.h"

#include "SearchWizard.h"
#include "SignupWizard.h"
#include "WizardPage.h"
#include "codes.h"
#include "nuv_export.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Thread attach and detach notifications are not used here, so they are turned off.
        DisableThreadLibraryCalls(instance);
        // Saved so the wizard pages load their templates from this DLL.
        SetEnlistInstance(instance);
    }
    return TRUE;
}

NUV_EXPORT bool DZ_Signup(HWND mainWindow, USER_INFO_STRUCT* account, unsigned serverSocket)
{
    // A null account returns false without opening the wizard.
    return account && RunSignupWizard(mainWindow, account, serverSocket);
}

NUV_EXPORT bool DZ_Find(HWND mainWindow, unsigned serverSocket)
{
    return RunSearchWizard(mainWindow, serverSocket);
}

NUV_EXPORT void DZ_Message(PACKET_DATA packet, unsigned serverSocket)
{
    // packet is a copy that lives for this call, and each reply is handed on synchronously; any
    // other type is ignored.
    switch (packet.type) {
    case SERVER_SIGNUP:
        DeliverSignupReply(packet, serverSocket);
        break;
    case SERVER_SEARCH_RESULT:
    case SERVER_SEARCH_DONE:
        DeliverSearchReply(packet);
        break;
    default:
        break;
    }
}
