// Values that live as long as the running program: the instance, the main
// window, the settings store and the error reporter. There is one of each in
// the process, so they are reachable from every part of the main program.
#pragma once

#include <windows.h>

class SettingsFile;
class ErrorReporter;

namespace Program {

HINSTANCE instance();
HWND mainWindow();
SettingsFile& settings();
ErrorReporter& errors();

void setInstance(HINSTANCE instance);
void setMainWindow(HWND window);
void setSettings(SettingsFile* settings);
void setErrors(ErrorReporter* errors);

}  // namespace Program
