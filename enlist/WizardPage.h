// What every wizard page of this library does alike: the explanation box,
// the wizard buttons, the notes in a "NUV" box, and reading a field.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>

// The module whose templates the pages use.
void SetEnlistInstance(HINSTANCE instance);
HINSTANCE EnlistInstance();

// A page of a wizard: its template and its dialog procedure.
PROPSHEETPAGEA WizardPageOf(int templateId, DLGPROC procedure);

// Runs the pages modally over `parent` as a wizard captioned " ". The page
// that ends it with Finish records that itself.
void RunWizard(HWND parent, PROPSHEETPAGEA* pages, int count);

void ShowExplanation(HWND page, const char* text);
void OfferButtons(HWND page, DWORD buttons);
bool IsCurrentPage(HWND page);
void ShowNote(HWND page, const char* text);
void ReadField(HWND page, int control, char* field, size_t size);
long ReadNumberField(HWND page, int control, size_t maxChars);

// Answers a wizard notification: `result` is what the sheet reads back
// (0 to go on, -1 to stay, a template id to jump to).
INT_PTR Answer(HWND page, LONG_PTR result);
