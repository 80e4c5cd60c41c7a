// The contact list library's exports. The list, its file and its events are
// not built yet: each export keeps the contract that callers rely on (the
// main window handle is stored, queries answer "nothing there").
#include "roster.h"

#include "nuv_export.h"

namespace {
HWND g_mainWindow = nullptr;
}

NUV_EXPORT void DU_Init(void* mainWindow) { g_mainWindow = static_cast<HWND>(mainWindow); }
NUV_EXPORT void DU_AddUser(USER_INFO_STRUCT, bool) {}
NUV_EXPORT void DW_GotInfoRes(SEARCH_INFO_STRUCT*) {}
NUV_EXPORT void DU_IPInfo(IP_INFO_STRUCT*) {}
NUV_EXPORT void DU_RefreshIP(unsigned) {}
NUV_EXPORT void DU_StatusChange(unsigned long, bool) {}
NUV_EXPORT void DU_Offline(void) {}
NUV_EXPORT char* DU_GetVar(unsigned long, unsigned long) { return nullptr; }
NUV_EXPORT bool DU_IsVar(unsigned long, int) { return false; }
NUV_EXPORT void DU_Query(unsigned long) {}
NUV_EXPORT void DU_NewEvent(char*, int, unsigned, in_addr, bool) {}
NUV_EXPORT bool DU_DoNextEvent(void) { return false; }
NUV_EXPORT void DU_UserEvent(void) {}
NUV_EXPORT bool DU_EventIcon(bool, char*, char*) { return false; }
NUV_EXPORT void DU_KillEvent(void*) {}
NUV_EXPORT void DU_Paint(void*, RECT) {}
NUV_EXPORT void DU_Hilight(int, int, RECT) {}
NUV_EXPORT bool DU_RClick(void) { return false; }
NUV_EXPORT void DU_Up(void) {}
NUV_EXPORT void DU_Down(void) {}
NUV_EXPORT void DU_View(int) {}
NUV_EXPORT void* DU_Balloon(void) { return nullptr; }
NUV_EXPORT void DU_RCommand(unsigned short) {}
NUV_EXPORT void DU_StartPingThread(void) {}
NUV_EXPORT void DU_StopPingThread(void) {}
NUV_EXPORT void DU_Info(unsigned long, in_addr, unsigned short, bool) {}
NUV_EXPORT void DU_LogMsg(USER_INFO_STRUCT, char*, int, bool) {}
NUV_EXPORT void DU_GameInfo(GAME_INFO*, unsigned long) {}
NUV_EXPORT int DU_EditAway(unsigned short) { return 50; }
NUV_EXPORT void DU_ShowNews(void) {}
NUV_EXPORT bool DU_ShowAway(unsigned long, bool, unsigned short* statusOut)
{
    return false;
}
