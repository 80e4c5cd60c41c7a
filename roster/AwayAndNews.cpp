// The away-text editor and the news window are not built yet: editing
// reports a cancel, so the main program keeps its status, and no news shows.
#include "nuv_export.h"
#include "roster.h"

namespace {
const int EDIT_CANCELLED = 50;
}

NUV_EXPORT int DU_EditAway(unsigned short)
{
    return EDIT_CANCELLED;
}

NUV_EXPORT void DU_ShowNews(void) {}
