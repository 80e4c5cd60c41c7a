// Test helper for the modal wizards: steps run one by one from a thread
// timer on the tested thread, so they act inside the wizard's own message
// loop (and inside any message box it shows) as the user would.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class WizardScript {
public:
    explicit WizardScript(std::vector<std::function<void()>> steps);
    ~WizardScript();
    WizardScript(const WizardScript&) = delete;
    WizardScript& operator=(const WizardScript&) = delete;

    // True when every step ran.
    bool done() const { return next_ >= steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    UINT_PTR timer_;
};

// The open wizard of this process and its current page.
HWND Sheet();
HWND CurrentPage();
void Type(int control, const char* text);
std::string TextOf(int control);
// Presses a wizard button (PSBTN_NEXT, PSBTN_BACK, PSBTN_FINISH, PSBTN_CANCEL).
void PressWizard(int button);
// The open "NUV" box's text, answered with `answer` (IDOK, IDYES, IDNO);
// empty when none is open.
std::string AnswerBox(int answer);
