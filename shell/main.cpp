// NUV.EXE's entry point: one copy at a time, then the application.
#include <windows.h>

#include "Application.h"
#include "Owned.h"

namespace {

constexpr const char* kStartupErrorTitle = "NUV Startup Error";

// The mutex that marks the running copy; released when the program ends.
class InstanceMutex {
public:
    // GetLastError is read in the initialiser list straight after CreateMutexA, before any other
    // call can overwrite it. An existing mutex still yields a valid handle, so created() and
    // alreadyRunning() can both be true.
    InstanceMutex()
        : handle_(CreateMutexA(nullptr, TRUE, "NUV1")), alreadyRunning_(GetLastError() == ERROR_ALREADY_EXISTS)
    {
    }

    bool created() const { return handle_.valid(); }
    bool alreadyRunning() const { return alreadyRunning_; }

private:
    OwnedHandle handle_;
    bool alreadyRunning_;
};

void ActivateRunningCopy()
{
    // The running copy is found by its window class, "NUV1".
    HWND running = FindWindowA("NUV1", nullptr);
    if (!running) {
        MessageBoxA(nullptr, "NUV is already loaded but can't find window to set active.", kStartupErrorTitle,
                    MB_OK | MB_ICONERROR);
        return;
    }
    // A minimised window is restored, any other is shown, before being brought to the front.
    ShowWindow(running, IsIconic(running) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(running);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    InstanceMutex mutex;
    // Failing to create the mutex ends the program, just as finding a running copy does.
    if (!mutex.created()) {
        MessageBoxA(nullptr, "Error On Startup", kStartupErrorTitle, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (mutex.alreadyRunning()) {
        ActivateRunningCopy();
        return 0;
    }
    Application application(instance);
    return application.run();
}
