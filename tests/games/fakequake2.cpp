// Stands in for Quake II: writes its command line to "quake2-args.txt" in
// its working folder, then shows a "Quake 2" window until closed.
#include <cstdio>

#include "GameWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int)
{
    if (FILE* record = std::fopen("quake2-args.txt", "w")) {
        std::fputs(arguments, record);
        std::fclose(record);
    }
    return RunGameWindow(instance, "Quake 2", "Quake 2");
}
