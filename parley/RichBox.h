// The chat's rich edit boxes: black, bold green Arial, and the few edits the
// chat makes at their end.
#pragma once

#include <windows.h>

#include <string>

// Black background, bold green Arial of `twips` height for all text; with
// `watchKeys` the parent gets EN_MSGFILTER for the box's key events.
void SetUpRichBox(HWND box, int twips, bool watchKeys);
void SetRichBoxBackground(HWND box, COLORREF colour);
// Grey background: the box's text has gone with an offer and stays as sent.
void GreyOutRichBox(HWND box);

// Caret to the end of the text, scrolled into view.
void MoveCaretToEnd(HWND box);
// Replaces an empty selection at the end with `text`.
void AppendToRichBox(HWND box, const std::string& text);
// Deletes the last character even though the box is read-only.
void DeleteLastInRichBox(HWND box);

std::string WindowText(HWND window);
