// facade's start-up: the window classes of its own windows.
#include "facade.h"

#include "Balloon.h"
#include "InfoWindow.h"
#include "nuv_export.h"

// Registering twice changes nothing, so a second call is harmless.
NUV_EXPORT void DW_Init(void)
{
    RegisterInfoWindowClass();
    RegisterBalloonClass();
}
