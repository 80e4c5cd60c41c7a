// The chat and file transfer library's exports; chat and transfers are not
// built yet, so an invitation or offer handed here is released at once.
#include "parley.h"

#include "nuv_export.h"

NUV_EXPORT void DC_SendInvite(USER_INFO_STRUCT, unsigned long, void*) {}
NUV_EXPORT void DC_ShowInvite(GOT_CHAT_INFO_STRUCT*, void*) {}
NUV_EXPORT void DC_SendFiles(USER_INFO_STRUCT, unsigned long, void*) {}
NUV_EXPORT void DC_ShowFile(GOT_CHAT_INFO_STRUCT*, void*) {}
