// The wizard library's exports; the wizards are not built yet, so a signup
// reports "cancelled" and leaves the client offline.
#include "enlist.h"

#include "nuv_export.h"

NUV_EXPORT bool DZ_Signup(HWND, USER_INFO_STRUCT*, unsigned) { return false; }
NUV_EXPORT void DZ_Find(HWND, unsigned) {}
NUV_EXPORT void DZ_Message(PACKET_DATA, unsigned) {}
