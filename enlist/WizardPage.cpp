// The one page object of both wizards, and the page helpers they share.
#include "WizardPage.h"

#include <memory>
#include <string>
#include <vector>

#include "DialogBase.h"
#include "EnlistRes.h"
#include "WizardFields.h"

namespace {

// Set from DllMain on attach; the sheet and its pages load their templates from this module.
HINSTANCE enlistInstance = nullptr;

// A page run by its row of rules. Every notification is answered, as the
// sheet reads the answer of each.
class WizardPageDialog final : public DialogBase {
public:
    // Keeps a reference to a row of the caller's table, so the table must outlive the page; the
    // signup table is a static array.
    explicit WizardPageDialog(const WizardPageRule& rule) : rule_(rule) {}

private:
    bool onInit() override
    {
        HWND page = window();
        // Order matters: the made hook runs after the explanation and limits are in place.
        if (rule_.explanation)
            ShowExplanation(page, rule_.explanation);
        for (const FieldLimit& limit : rule_.limits)
            if (limit.control)
                SendDlgItemMessageA(page, limit.control, EM_LIMITTEXT, limit.characters, 0);
        if (rule_.made)
            rule_.made(page);
        return true;
    }

    Reply onCommand(WORD id, WORD code, HWND) override
    {
        if (rule_.command)
            rule_.command(window(), id, code);
        return 0;
    }

    Reply onNotify(NMHDR& header) override
    {
        HWND page = window();
        switch (header.code) {
        case PSN_SETACTIVE:
            // shown runs before the buttons are offered, so it can change what buttonsNow reports.
            if (rule_.shown)
                rule_.shown(page);
            OfferButtons(page, rule_.buttonsNow ? rule_.buttonsNow(page) : rule_.buttons);
            // 0 accepts the activation.
            return 0;
        case PSN_WIZNEXT:
            // The hook's answer goes straight back to the sheet: 0 moves on, -1 stays, and a
            // template id jumps to that page.
            return rule_.next ? rule_.next(page) : 0;
        case PSN_WIZBACK:
            return rule_.back ? rule_.back(page) : 0;
        case PSN_WIZFINISH:
            return rule_.finish ? rule_.finish(page) : 0;
        default:
            return 0;
        }
    }

    bool onTimer(UINT_PTR id) override
    {
        if (rule_.timer)
            rule_.timer(window(), id);
        return true;
    }

    Reply onMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        // Only the library's own WM_APP message counts as a reply; dialog-manager messages in the
        // WM_USER range get no answer here.
        if (message != WM_ENLIST_REPLY)
            return std::nullopt;
        if (rule_.reply)
            rule_.reply(window(), *reinterpret_cast<const PACKET_DATA*>(wParam));
        return 0;
    }

    const WizardPageRule& rule_;
};

}  // namespace

void SetEnlistInstance(HINSTANCE instance)
{
    enlistInstance = instance;
}

HINSTANCE EnlistInstance()
{
    return enlistInstance;
}

void RunWizard(HWND parent, const WizardPageRule* rules, int count)
{
    // The page objects outlive the sheet: it runs modally here.
    std::vector<std::unique_ptr<WizardPageDialog>> dialogs;
    // One zero-initialised PROPSHEETPAGEA per row, so every field not set below stays off.
    std::vector<PROPSHEETPAGEA> pages(count);
    for (int i = 0; i < count; ++i) {
        // Pushed before lParam is taken below, so dialogs[i] is the object for row i.
        dialogs.push_back(std::make_unique<WizardPageDialog>(rules[i]));
        PROPSHEETPAGEA& page = pages[i];
        page.dwSize = sizeof page;
        page.hInstance = enlistInstance;
        page.pszTemplate = MAKEINTRESOURCEA(rules[i].templateId);
        page.pfnDlgProc = DialogBase::PageProc;
        // The page object travels in lParam as a DialogBase pointer, the type PageProc is given.
        page.lParam = reinterpret_cast<LPARAM>(static_cast<DialogBase*>(dialogs[i].get()));
    }
    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = sizeof sheet;
    // PSH_PROPSHEETPAGE means ppsp points to page structures rather than to page handles.
    sheet.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
    sheet.hwndParent = parent;
    sheet.hInstance = enlistInstance;
    sheet.pszCaption = " ";
    sheet.nPages = count;
    sheet.ppsp = pages.data();
    // Returns when the sheet closes; its result is not used, because the page that finishes
    // records the outcome in the wizard's state.
    PropertySheetA(&sheet);
}

void ShowExplanation(HWND page, const char* text)
{
    SetDlgItemTextA(page, IDE_WIZARD_TEXT, text);
}

void OfferButtons(HWND page, DWORD buttons)
{
    PropSheet_SetWizButtons(GetParent(page), buttons);
}

bool IsCurrentPage(HWND page)
{
    // The sheet is the page's parent; a page that is not on show gets false.
    return PropSheet_GetCurrentPageHwnd(GetParent(page)) == page;
}

void ShowNote(HWND page, const char* text)
{
    MessageBoxA(GetParent(page), text, "NUV", MB_OK | MB_ICONINFORMATION);
}

void ReadField(HWND page, int control, char* field, size_t size)
{
    // GetDlgItemTextA copies at most size-1 characters and terminates them, so longer text is cut
    // to fit.
    GetDlgItemTextA(page, control, field, static_cast<int>(size));
}

long ReadNumberField(HWND page, int control, size_t maxChars)
{
    // One byte beyond maxChars for the terminator, e.g. 9 characters in a 10-byte buffer.
    std::string text(maxChars + 1, '\0');
    GetDlgItemTextA(page, control, &text[0], static_cast<int>(text.size()));
    return ReadDecimal(text.c_str(), maxChars);
}
