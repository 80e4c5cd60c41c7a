// The main window's commands that need nothing of the window's controller:
// who handles a command number, and the settings switches.
#pragma once

#include <windows.h>

// Carried out by the contact list on its selected contact.
bool IsContactCommand(unsigned command);
// Game menu entries that only answer with a note.
bool IsUnbuiltGameCommand(unsigned command);

// Flips [Window] OnTop and makes the window topmost to match.
void ToggleOnTop(HWND window);
// Writes [NUV] View and hands the contact list the value read back.
void SetView(int view);
void ShowAbout();
