#include "Application.h"

#include <winsock2.h>
#include <commctrl.h>
#include <objbase.h>

#include "ErrorReporter.h"
#include "MainWindow.h"
#include "MainWindowProc.h"
#include "Program.h"
#include "SettingsFile.h"
#include "facade.h"
#include "roster.h"

namespace {
constexpr int kMainWindowWidth = 199;
constexpr const char* kFolders[] = {"Ads", "Data", "Logs"};

// A scanner window left open stops its scan and waits for the scan's threads
// as it is destroyed; that has to happen while the libraries are loaded.
BOOL CALLBACK DestroyScanner(HWND window, LPARAM)
{
    char name[16];
    if (GetClassNameA(window, name, sizeof name) && lstrcmpiA(name, "NUVSpy") == 0)
        DestroyWindow(window);
    return TRUE;
}
}  // namespace

Application::Application(HINSTANCE instance) : instance_(instance)
{
    Program::setInstance(instance);
    errors_ = std::make_unique<ErrorReporter>();
    Program::setErrors(errors_.get());
}

int Application::run()
{
    settings_ = std::make_unique<SettingsFile>("NUV");
    Program::setSettings(settings_.get());
    DW_Init();
    createFolders();
    mainWindow_ = std::make_unique<MainWindow>();
    SetMainWindowController(mainWindow_.get());
    if (!createMainWindow())
        return 0;
    // COM (for the shell's verbs), the common controls and the rich edit
    // class serve only windows that open once the message loop runs: the
    // first paint does not wait for them.
    if (!initialiseEnvironment() || !loadRichEdit())
        return 0;
    int dock = settings_->readInt("Window", "Dock");
    if (dock > 0)
        mainWindow_->setDockState(dock);
    mainWindow_->initialise(window_);
    int exitCode = DW_MSGLoop();
    EnumThreadWindows(GetCurrentThreadId(), DestroyScanner, 0);
    savePlace();
    return exitCode;
}

bool Application::initialiseEnvironment()
{
    comStarted_ = SUCCEEDED(CoInitialize(nullptr));
    INITCOMMONCONTROLSEX controls = {sizeof controls, 0xFF};
    if (!InitCommonControlsEx(&controls))
        return errors_->errorBox("InitCommonControlsEx() - Need a newer COMCTL32.DLL\n\nRe-install NUV.");
    return true;
}

bool Application::loadRichEdit()
{
    richEdit_.reset(LoadLibraryA("RICHED32.DLL"));
    if (!richEdit_)
        return errors_->errorBox("Could not load RICHED32.DLL.");
    return true;
}

void Application::createFolders()
{
    for (const char* folder : kFolders) {
        if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            errors_->debugLog("CreateDirectory(%s)", folder);
    }
}

bool Application::createMainWindow()
{
    int x = settings_->readInt("Window", "x");
    int y = settings_->readInt("Window", "y");
    int h = settings_->readInt("Window", "h");
    window_ = DW_CreateMain("NUV1", MainWindowProc, x, y, kMainWindowWidth, h, instance_);
    if (!window_)
        return errors_->errorBox("Could not create the main window.");
    Program::setMainWindow(window_);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    return true;
}

void Application::savePlace()
{
    mainWindow_->rememberRect();
    const RECT place = mainWindow_->lastRect();
    settings_->writeInt("Window", "x", place.left);
    settings_->writeInt("Window", "y", place.top);
    if (mainWindow_->dockState() == 0)
        settings_->writeInt("Window", "h", place.bottom - place.top);
    settings_->writeInt("Window", "Dock", mainWindow_->dockState());
}

Application::~Application()
{
    // The controller is taken off the procedure first, so the window's last
    // messages no longer touch what is being torn down.
    SetMainWindowController(nullptr);
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
    Program::setMainWindow(nullptr);
    mainWindow_.reset();
    // Offline by now: the contact list is written while every library is
    // still loaded, not from its detach.
    DU_Shutdown();
    settings_.reset();
    Program::setSettings(nullptr);
    WSACleanup();
    richEdit_.reset();
    if (comStarted_)
        CoUninitialize();
    Program::setErrors(nullptr);
}
