#include "RichBox.h"

#include <richedit.h>

namespace {
const COLORREF BLACK = RGB(0, 0, 0);
const COLORREF GREEN = RGB(0, 255, 0);
const COLORREF GREY = RGB(128, 128, 128);
}  // namespace

void SetUpRichBox(HWND box, int twips, bool watchKeys)
{
    SetRichBoxBackground(box, BLACK);
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_COLOR | CFM_FACE | CFM_SIZE;
    format.dwEffects = CFE_BOLD;
    format.yHeight = twips;
    format.crTextColor = GREEN;
    lstrcpynA(format.szFaceName, "Arial", LF_FACESIZE);
    SendMessageA(box, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    // Text typed or appended later takes the selection's format, text set
    // as a whole (WM_SETTEXT) the default one.
    SendMessageA(box, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    SendMessageA(box, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    if (watchKeys)
        SendMessageA(box, EM_SETEVENTMASK, 0, ENM_KEYEVENTS);
}

void GreyOutRichBox(HWND box)
{
    SetRichBoxBackground(box, GREY);
}

void SetRichBoxBackground(HWND box, COLORREF colour)
{
    SendMessageA(box, EM_SETBKGNDCOLOR, 0, colour);
}

namespace {

// Every selection change or scroll of a rich box costs a pass over its
// text, so the caret is only moved when it is not at the end already.
void PlaceCaretAtEnd(HWND box)
{
    const LONG end = GetWindowTextLengthA(box);
    CHARRANGE selection = {};
    SendMessageA(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    if (selection.cpMin != end || selection.cpMax != end)
        SendMessageA(box, EM_SETSEL, end, end);
}

}  // namespace

void MoveCaretToEnd(HWND box)
{
    PlaceCaretAtEnd(box);
    SendMessageA(box, EM_SCROLLCARET, 0, 0);
}

// One scroll, after the text is in: a chat shows each character of the
// peer's as it comes, and the box's work per change grows with its text.
void AppendToRichBox(HWND box, const std::string& text)
{
    PlaceCaretAtEnd(box);
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(box, EM_SCROLLCARET, 0, 0);
}

void DeleteLastInRichBox(HWND box)
{
    MoveCaretToEnd(box);
    SendMessageA(box, EM_SETREADONLY, FALSE, 0);
    SendMessageA(box, WM_KEYDOWN, VK_BACK, 0);
    SendMessageA(box, EM_SETREADONLY, TRUE, 0);
}

std::string WindowText(HWND window)
{
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    text.resize(GetWindowTextA(window, &text[0], static_cast<int>(text.size())));
    return text;
}
