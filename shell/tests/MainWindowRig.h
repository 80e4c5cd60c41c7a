// A main window with its controller, as NUV.EXE makes it, minus the server:
// the fixture of the tests that drive the real main window under Wine.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "ErrorReporter.h"
#include "MainWindow.h"
#include "MainWindowProc.h"
#include "Program.h"
#include "SettingsFile.h"
#include "facade.h"

class MainWindowRig : public ::testing::Test {
protected:
    // Opens and shows the window `height` pixels high on fresh settings;
    // whatever files it reads must be written before.
    void open(int height)
    {
        DeleteFileA("NUV.ini");
        settings_ = std::make_unique<SettingsFile>("NUV");
        Program::setErrors(&errors_);
        Program::setSettings(settings_.get());
        DW_Init();
        controller_ = std::make_unique<MainWindow>();
        SetMainWindowController(controller_.get());
        window_ = DW_CreateMain("NUV1", MainWindowProc, 100, 100, 199, height, GetModuleHandleA(nullptr));
        ASSERT_TRUE(window_);
        ShowWindow(window_, SW_SHOW);
    }
    void TearDown() override
    {
        SetMainWindowController(nullptr);
        DestroyWindow(window_);
        controller_.reset();
        Program::setSettings(nullptr);
        Program::setErrors(nullptr);
    }

    ErrorReporter errors_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<MainWindow> controller_;
    HWND window_ = nullptr;
};
