// Everything NUV.EXE sets up between the single-instance check and the end:
// the environment, the settings, the main window and its controller, the
// message loop, and the teardown in a fixed order.
#pragma once

#include <windows.h>

#include <memory>

#include "Owned.h"

class ErrorReporter;
class MainWindow;
class SettingsFile;

class Application {
public:
    explicit Application(HINSTANCE instance);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs until the user quits; the result is the exit code.
    int run();

private:
    bool initialiseEnvironment();
    bool loadRichEdit();
    void createFolders();
    bool createMainWindow();
    void savePlace();

    HINSTANCE instance_;
    OwnedLibrary richEdit_;
    bool comStarted_ = false;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<ErrorReporter> errors_;
    std::unique_ptr<MainWindow> mainWindow_;
    HWND window_ = nullptr;
};
