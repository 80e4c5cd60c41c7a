// The wizard pages of this library as data: each page is a row of rules,
// and one page object serves every row, so the registration and search
// wizards write only what their pages do differently. Also what every page
// does alike: the explanation box, the wizard buttons, the notes in a "NUV"
// box, reading fields, and a wizard's run, one at a time.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <optional>

#include "records.h"

// Sent by the library to a page with a server reply: wParam points to the
// PACKET_DATA, lParam is the server socket.
enum : UINT { WM_ENLIST_REPLY = WM_APP + 1 };

// The module whose templates the pages use.
void SetEnlistInstance(HINSTANCE instance);
HINSTANCE EnlistInstance();

struct FieldLimit {
    int control;
    int characters;
};

// What one page does. Unset hooks do nothing; an unset answer goes on.
struct WizardPageRule {
    int templateId;
    const char* explanation;         // shown in the explanation box when the page is made
    FieldLimit limits[6];            // edit boxes' lengths, set when the page is made
    DWORD buttons;                   // offered each time the page is shown
    void (*made)(HWND page);         // after the explanation and the limits
    void (*shown)(HWND page);        // each time the page is shown, before its buttons
    DWORD (*buttonsNow)(HWND page);  // buttons that depend on the moment, instead of `buttons`
    // Answers to the wizard buttons: 0 goes on, -1 stays, a template id
    // jumps there; for Finish, nonzero stays.
    LONG_PTR (*next)(HWND page);
    LONG_PTR (*back)(HWND page);
    LONG_PTR (*finish)(HWND page);
    void (*command)(HWND page, WORD id, WORD code);
    void (*reply)(HWND page, const PACKET_DATA& packet);  // WM_ENLIST_REPLY
    void (*timer)(HWND page, UINT_PTR id);
};

// Runs the pages modally over `parent` as a wizard captioned " ". The page
// that ends it with Finish records that itself.
void RunWizard(HWND parent, const WizardPageRule* rules, int count);

// Runs the pages of `rules` with `run`, the state they share (a struct with
// `open`, `finished` and `socket`, the server connection), made afresh for
// the run and again after it. Returns the state as the run left it; nothing
// when this wizard is open already.
template <class Run, size_t Count>
std::optional<Run> RunWizardOnce(Run& run, HWND parent, const WizardPageRule (&rules)[Count], SOCKET socket)
{
    if (run.open)
        return std::nullopt;
    run = Run{};
    run.open = true;
    run.socket = socket;
    RunWizard(parent, rules, static_cast<int>(Count));
    const Run ended = run;
    run = Run{};
    return ended;
}

void ShowExplanation(HWND page, const char* text);
void OfferButtons(HWND page, DWORD buttons);
bool IsCurrentPage(HWND page);
void ShowNote(HWND page, const char* text);
void ReadField(HWND page, int control, char* field, size_t size);
long ReadNumberField(HWND page, int control, size_t maxChars);

// A text box of a page and the field of a `Record` it fills: where the
// field stands in the record, and its size.
template <class Record>
struct RecordField {
    int control;
    size_t offset;
    size_t size;
};

// Reads every box of `fields` into its field of `record`.
template <class Record, size_t Count>
void ReadFields(HWND page, Record& record, const RecordField<Record> (&fields)[Count])
{
    for (const RecordField<Record>& field : fields)
        ReadField(page, field.control, reinterpret_cast<char*>(&record) + field.offset, field.size);
}
