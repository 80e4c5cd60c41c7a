// The scanner library's export; the scanner window is not built yet.
#include "sonar.h"

#include "nuv_export.h"

NUV_EXPORT void DG_StartSpy(HWND, int) {}
