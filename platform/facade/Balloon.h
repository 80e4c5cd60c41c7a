// The tooltip balloon of DW_ShowBalloon.
#pragma once

void RegisterBalloonClass();
