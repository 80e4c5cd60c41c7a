// Shared page plumbing of the registration and search wizards.
#include "WizardPage.h"

#include <string>

#include "EnlistRes.h"
#include "WizardFields.h"

namespace {

HINSTANCE enlistInstance = nullptr;

} // namespace

void SetEnlistInstance(HINSTANCE instance) { enlistInstance = instance; }

HINSTANCE EnlistInstance() { return enlistInstance; }

PROPSHEETPAGEA WizardPageOf(int templateId, DLGPROC procedure)
{
    PROPSHEETPAGEA page = {};
    page.dwSize = sizeof page;
    page.hInstance = enlistInstance;
    page.pszTemplate = MAKEINTRESOURCEA(templateId);
    page.pfnDlgProc = procedure;
    return page;
}

void RunWizard(HWND parent, PROPSHEETPAGEA* pages, int count)
{
    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
    sheet.hwndParent = parent;
    sheet.hInstance = enlistInstance;
    sheet.pszCaption = " ";
    sheet.nPages = count;
    sheet.ppsp = pages;
    PropertySheetA(&sheet);
}

void ShowExplanation(HWND page, const char* text) { SetDlgItemTextA(page, IDE_WIZARD_TEXT, text); }

void OfferButtons(HWND page, DWORD buttons) { PropSheet_SetWizButtons(GetParent(page), buttons); }

bool IsCurrentPage(HWND page) { return PropSheet_GetCurrentPageHwnd(GetParent(page)) == page; }

void ShowNote(HWND page, const char* text)
{
    MessageBoxA(GetParent(page), text, "NUV", MB_OK | MB_ICONINFORMATION);
}

void ReadField(HWND page, int control, char* field, size_t size)
{
    GetDlgItemTextA(page, control, field, static_cast<int>(size));
}

long ReadNumberField(HWND page, int control, size_t maxChars)
{
    std::string text(maxChars + 1, '\0');
    GetDlgItemTextA(page, control, &text[0], static_cast<int>(text.size()));
    return ReadDecimal(text.c_str(), maxChars);
}

INT_PTR Answer(HWND page, LONG_PTR result)
{
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
    return TRUE;
}
