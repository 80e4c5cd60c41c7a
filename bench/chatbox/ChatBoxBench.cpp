// What one received key costs the box that shows it, by the length of the
// paragraph it joins: the chat's rich edit box, set up and appended to as
// the chat window does it, against the edit control of the chat latency
// benchmark's minimal pair, appended to as that pair does it. The medians
// of single-character appends after a paragraph of each length, in
// microseconds, as BENCH rows.
#include <windows.h>

#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchRow.h"

namespace {

const int LENGTHS[] = {100, 400, 1000};
const int APPENDS = 60;

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

HWND RichBox(HWND parent)
{
    HWND box =
        CreateWindowA("RICHEDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL,
                      0, 0, 435, 140, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(box, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0));
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_COLOR | CFM_FACE | CFM_SIZE;
    format.dwEffects = CFE_BOLD;
    format.yHeight = 200;
    format.crTextColor = RGB(0, 255, 0);
    lstrcpynA(format.szFaceName, "Arial", LF_FACESIZE);
    for (WPARAM which : {SCF_ALL, SCF_SELECTION, SCF_DEFAULT})
        SendMessageA(box, EM_SETCHARFORMAT, which, reinterpret_cast<LPARAM>(&format));
    return box;
}

void AppendToRichBox(HWND box, const char* text)
{
    const LONG end = GetWindowTextLengthA(box);
    CHARRANGE selection = {};
    SendMessageA(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    if (selection.cpMin != end || selection.cpMax != end)
        SendMessageA(box, EM_SETSEL, end, end);
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    SendMessageA(box, EM_SCROLLCARET, 0, 0);
}

HWND EditBox(HWND parent)
{
    return CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 435, 140, parent,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

void AppendToEdit(HWND box, const char* text)
{
    const int end = GetWindowTextLengthA(box);
    SendMessageA(box, EM_SETSEL, end, end);
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// The median of APPENDS single-letter appends after a paragraph of `length`
// letters, each followed by the box's painting (not timed).
double MedianAppend(HWND (*make)(HWND), void (*append)(HWND, const char*), HWND parent, int length)
{
    HWND box = make(parent);
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::string(length, 'k').c_str()));
    UpdateWindow(box);
    Pump();
    std::vector<double> samples;
    for (int i = 0; i < APPENDS; ++i) {
        const double start = Microseconds();
        append(box, "k");
        samples.push_back(Microseconds() - start);
        UpdateWindow(box);
        Pump();
    }
    DestroyWindow(box);
    std::nth_element(samples.begin(), samples.begin() + APPENDS / 2, samples.end());
    return samples[APPENDS / 2];
}

}  // namespace

int main()
{
    LoadLibraryA("riched32.dll");
    HWND parent = CreateWindowA("STATIC", "chat box bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 460, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    Pump();
    for (int length : LENGTHS) {
        const double rich = MedianAppend(RichBox, AppendToRichBox, parent, length);
        const double edit = MedianAppend(EditBox, AppendToEdit, parent, length);
        char figure[96];
        std::snprintf(figure, sizeof figure, "chat box append to a %d-letter paragraph, median", length);
        PrintBenchRow(figure, rich, "edit control of the minimal pair", edit, "us");
    }
    DestroyWindow(parent);
    return 0;
}
