// Program-wide values, set by the start-up in order and cleared at shutdown.
#include "Program.h"

namespace {
HINSTANCE g_instance = nullptr;
HWND g_mainWindow = nullptr;
SettingsFile* g_settings = nullptr;
ErrorReporter* g_errors = nullptr;
}  // namespace

namespace Program {

HINSTANCE instance()
{
    return g_instance;
}
HWND mainWindow()
{
    return g_mainWindow;
}
SettingsFile& settings()
{
    return *g_settings;
}
ErrorReporter& errors()
{
    return *g_errors;
}

void setInstance(HINSTANCE instance)
{
    g_instance = instance;
}
void setMainWindow(HWND window)
{
    g_mainWindow = window;
}
void setSettings(SettingsFile* settings)
{
    g_settings = settings;
}
void setErrors(ErrorReporter* errors)
{
    g_errors = errors;
}

}  // namespace Program
