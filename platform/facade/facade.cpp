// Placeholder until the window layer lands.
#include "facade.h"

#include "nuv_export.h"

NUV_EXPORT void DW_Init(void) {}
