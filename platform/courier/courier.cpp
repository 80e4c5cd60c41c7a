// The message dialog library's exports; composing and showing messages is not
// built yet.
#include "courier.h"

#include "nuv_export.h"

NUV_EXPORT void DM_Send(USER_INFO_STRUCT, unsigned short, unsigned long, HWND) {}
NUV_EXPORT void DM_Show(GOT_MSG_INFO_STRUCT*, void*) {}
