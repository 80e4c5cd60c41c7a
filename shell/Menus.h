// The five popup menus of the main window, built from what they show at the
// moment they open. Each builder lists the items top to bottom.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PopupMenu.h"

class SettingsFile;

// Reads [Window] OnTop and Dock afresh for the checks.
PopupMenu BuildMainMenu(const SettingsFile& settings, const std::vector<std::string>& skinNames);
PopupMenu BuildStatusMenu();
// Checks the entry that matches [NUV] View: 1 online, 2 offline, 0 all.
PopupMenu BuildViewMenu(const SettingsFile& settings);
PopupMenu BuildGameLaunchMenu();

// The selected contact as the contact list reports it (DU_GetVar 5 and 10);
// without both values there is no selection and no menu.
std::unique_ptr<PopupMenu> BuildContactMenu(const char* temporaryFlag, const char* status);
