// A fresh NUV.ini in the test's folder, installed as the program's settings
// store for the length of one test.
#pragma once

#include <windows.h>

#include <string>

#include "ErrorReporter.h"
#include "Program.h"
#include "SettingsFile.h"

class TestSettings {
public:
    TestSettings() : file_("NUV")
    {
        DeleteFileA(file_.path());
        Program::setSettings(&file_);
        Program::setErrors(&errors_);
    }
    ~TestSettings()
    {
        Program::setSettings(nullptr);
        Program::setErrors(nullptr);
        DeleteFileA(file_.path());
    }
    TestSettings(const TestSettings&) = delete;
    TestSettings& operator=(const TestSettings&) = delete;

    const SettingsFile& file() const { return file_; }
    void set(const char* section, const char* key, const char* value) const
    {
        WritePrivateProfileStringA(section, key, value, file_.path());
    }
    // Straight from the file, "(missing)" when the key is absent.
    std::string get(const char* section, const char* key) const
    {
        char value[300];
        GetPrivateProfileStringA(section, key, "(missing)", value, sizeof value, file_.path());
        return value;
    }

private:
    SettingsFile file_;
    ErrorReporter errors_;
};
