/*
 * Drives modal wizards from tests by running a list of steps from a thread timer. SetTimer is
 * given no window, so its ticks reach whatever message loop the thread is pumping, including the
 * wizard's own loop and any message box it opens. Each tick runs one step. The helper functions
 * find the process's visible dialog windows and act on them the way a user would. Only one script
 * is reachable at a time, through `running`.
 */
#include "WizardScript.h"

#include <commctrl.h>

namespace {

// The script that Tick serves. A newer script replaces it here, and destroying any script clears
// it.
WizardScript* running = nullptr;
const UINT kStepMs = 30;

// A caption to match, or null for the wizard: the one window that has a
// current page.
struct Search {
    const char* caption;
    HWND found;
};

// A null caption matches only a property sheet that has a current page. Any other caption must
// match the whole window text, and only the first 63 characters are compared.
bool Matches(HWND window, const char* wanted)
{
    if (!wanted)
        return PropSheet_GetCurrentPageHwnd(window) != nullptr;
    char caption[64] = "";
    GetWindowTextA(window, caption, sizeof caption);
    return lstrcmpA(caption, wanted) == 0;
}

// Returning FALSE stops EnumWindows, so the first matching window wins. Only visible
// standard-dialog-class windows of this process count.
BOOL CALLBACK FindOwnDialog(HWND window, LPARAM lParam)
{
    Search* search = reinterpret_cast<Search*>(lParam);
    char className[16] = "";
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    GetClassNameA(window, className, sizeof className);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0 &&
        Matches(window, search->caption)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindOwnDialog(const char* caption)
{
    Search search{caption, nullptr};
    EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Stores the first non-empty Static child's text, up to 511 characters, and stops there. Text in
// buttons and other controls is skipped.
BOOL CALLBACK BoxText(HWND child, LPARAM text)
{
    char className[16] = "";
    char candidate[512] = "";
    GetClassNameA(child, className, sizeof className);
    GetWindowTextA(child, candidate, sizeof candidate);
    if (lstrcmpiA(className, "Static") != 0 || !candidate[0])
        return TRUE;
    *reinterpret_cast<std::string*>(text) = candidate;
    return FALSE;
}

}  // namespace

// The timer fires only while this thread is pumping messages, so steps wait until a wizard or box
// loop is running.
WizardScript::WizardScript(std::vector<std::function<void()>> steps)
    : steps_(std::move(steps)), timer_(SetTimer(nullptr, 0, kStepMs, Tick))
{
    running = this;
}

WizardScript::~WizardScript()
{
    KillTimer(nullptr, timer_);
    running = nullptr;
}

// The step index moves on before the step runs: a step that opens a box
// returns only when a later step, run from the box's loop, has closed it.
void CALLBACK WizardScript::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    // Ticks that come after the last step do nothing. The timer keeps firing until the destructor
    // kills it.
    if (!running || running->done())
        return;
    running->steps_[running->next_++]();
}

HWND Sheet()
{
    return FindOwnDialog(nullptr);
}

HWND CurrentPage()
{
    return PropSheet_GetCurrentPageHwnd(Sheet());
}

void Type(int control, const char* text)
{
    SetDlgItemTextA(CurrentPage(), control, text);
}

std::string TextOf(int control)
{
    char text[512] = "";
    GetDlgItemTextA(CurrentPage(), control, text, sizeof text);
    return text;
}

void PressWizard(int button)
{
    PropSheet_PressButton(Sheet(), button);
}

// The text is read before the answer is sent. Posting rather than sending lets the box close in
// its own loop after this step returns, which is what allows the step that opened the box to
// return.
std::string AnswerBox(int answer)
{
    HWND box = FindOwnDialog("NUV");
    if (!box)
        return std::string();
    std::string text;
    EnumChildWindows(box, BoxText, reinterpret_cast<LPARAM>(&text));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    return text;
}
