// The information window of DW_Info: notices and the About box.
#pragma once

void RegisterInfoWindowClass();
