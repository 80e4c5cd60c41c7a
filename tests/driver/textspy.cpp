// textspy.dll: a message hook that nuvctl sets on one thread of a program
// under test. Every text that thread gives a status bar is appended to
// "statustexts.log" in the program's current folder, as "part<TAB>text" on a
// line: some texts stand for a moment only, too short to be read from
// outside.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

namespace {

bool IsStatusBar(HWND window)
{
    char name[32];
    return GetClassNameA(window, name, sizeof name) && lstrcmpiA(name, STATUSCLASSNAMEA) == 0;
}

void Record(const CWPSTRUCT& call)
{
    if (call.message != SB_SETTEXTA || (call.wParam & SBT_OWNERDRAW) || !call.lParam || !IsStatusBar(call.hwnd))
        return;
    if (FILE* log = std::fopen("statustexts.log", "ab")) {
        std::fprintf(log, "%d\t%s\n", static_cast<int>(call.wParam & 0xFF), reinterpret_cast<const char*>(call.lParam));
        std::fclose(log);
    }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK StatusTextHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
        Record(*reinterpret_cast<const CWPSTRUCT*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
