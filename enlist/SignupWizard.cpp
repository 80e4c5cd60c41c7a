// The seven pages of the registration wizard, as a table. The record and the open
// wizard are module-wide: there is one registration at a time.
#include "SignupWizard.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "EnlistRes.h"
#include "WizardFields.h"
#include "WizardPage.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"

namespace {

// Id of the one-shot timer through which the sending page sends its request; SendRequest ignores
// any other id.
const UINT_PTR kSendTimer = 10;

// State one registration run shares across its pages; RunWizardOnce checks open to refuse a second
// wizard, sets socket, and resets the whole struct before and after the run, so outside a run
// every field is zero.
struct Signup {
    bool open;
    // Set only by a page that ends the wizard with Finish; RunSignupWizard copies the record out
    // only when it is true.
    bool finished;
    SOCKET socket;
    // Set when the sending page is made and null otherwise; DeliverSignupReply hands replies to
    // this window, so replies that come with no sending page are dropped.
    HWND sendingPage;
    USER_INFO_STRUCT record;
};

Signup signup = {};

const char kWelcomeText[] =
    "Welcome to the NUV Registration Wizard. This wizard will quickly and easily help you set up "
    "a new account on NUV. Your #1 source for fun, friends, and firepower.";
const char kFindMeText[] = "Most of the information the wizard will ask for is voluntary. The following information is "
                           "the most important to make it easier for others to find you online.";
const char kRequiredText[] = "The following information is required to create your account. Please remember your "
                             "password, it will be linked to the UID# that you will receive at the end of this wizard.";
const char kMoreText[] = "More optional information you may enter if you wish.";
const char kReadyText[] = "The wizard will now attemp to create your account. Press finish to create your account!";
const char kSendingText[] = "The wizard is now attempting to create your new NUV account!";
const char kExistingText[] = "Enter your NUV# and password to use your existing account.";
const char kSendingStatus[] = "Status: Sending Request...";

// The boxes of page 2 (what lets others find the user) and page 4 (more
// about the user) and the fields of the record they fill.
const RecordField<USER_INFO_STRUCT> kFindMeFields[] = {
    {IDE_SIGNUP_EMAIL, offsetof(USER_INFO_STRUCT, email), sizeof(USER_INFO_STRUCT::email)},
    {IDE_SIGNUP_NICK, offsetof(USER_INFO_STRUCT, nickname), sizeof(USER_INFO_STRUCT::nickname)},
    {IDE_SIGNUP_FIRST, offsetof(USER_INFO_STRUCT, firstName), sizeof(USER_INFO_STRUCT::firstName)},
    {IDE_SIGNUP_LAST, offsetof(USER_INFO_STRUCT, lastName), sizeof(USER_INFO_STRUCT::lastName)},
};

// Each entry carries its member's offset and size, so ReadFields writes each box straight into its
// member, cut to the member's size with the terminator inside it.
const RecordField<USER_INFO_STRUCT> kMoreFields[] = {
    {IDE_MORE_CITY, offsetof(USER_INFO_STRUCT, city), sizeof(USER_INFO_STRUCT::city)},
    {IDE_MORE_STATE, offsetof(USER_INFO_STRUCT, state), sizeof(USER_INFO_STRUCT::state)},
    {IDE_MORE_COUNTRY, offsetof(USER_INFO_STRUCT, country), sizeof(USER_INFO_STRUCT::country)},
    {IDE_MORE_PHONE, offsetof(USER_INFO_STRUCT, phone), sizeof(USER_INFO_STRUCT::phone)},
    {IDE_MORE_WEB, offsetof(USER_INFO_STRUCT, webPage), sizeof(USER_INFO_STRUCT::webPage)},
};

// Page 1.
void StartAfresh(HWND page)
{
    // The made hook of the first page runs once, when the sheet creates that page, and clears
    // passwords and numbers along with the texts.
    std::memset(&signup.record, 0, sizeof signup.record);
    // The sheet is the page's parent, so it is the sheet that gets centred.
    DW_Center(GetParent(page), true);
}

void OnWelcomeCommand(HWND page, WORD id, WORD code)
{
    // Jumps by template id to the last row, which Next never reaches: the ready page leads to the
    // sending page, and that page offers no Next.
    if (id == IDB_WELCOME_EXISTING && code == BN_CLICKED)
        PropSheet_SetCurSelByID(GetParent(page), IDD_SIGNUP_EXISTING);
}

// Page 2: what lets others find the user.
LONG_PTR AcceptFindMe(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    ReadFields(page, r, kFindMeFields);
    // Any one filled field lets the user go on at once (0); with all four empty the user is asked,
    // and No keeps the page (-1).
    if (r.email[0] || r.nickname[0] || r.firstName[0] || r.lastName[0])
        return 0;
    return MessageBoxA(GetParent(page),
                       "If you do not enter any information here, the only way others\n"
                       "can find you is if they know your NUV#.\n\nAre you sure you want to continue?",
                       "NUV", MB_YESNO | MB_ICONQUESTION) == IDYES
               ? 0
               : -1;
}

// Page 3: the password and the numbers an account needs.
LONG_PTR AcceptRequired(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    // At most 9 characters of each box are read as a number, e.g. " 10001x" gives 10001, while "0"
    // or an empty box gives 0, which CheckNewAccount refuses.
    long zipCode = ReadNumberField(page, IDE_SIGNUP_ZIP, 9);
    long areaCode = ReadNumberField(page, IDE_SIGNUP_AREA, 9);
    char verify[sizeof r.password] = {};
    ReadField(page, IDE_SIGNUP_PASSWORD, r.password, sizeof r.password);
    ReadField(page, IDE_SIGNUP_VERIFY, verify, sizeof verify);
    // Stored before the check, so a refused page still leaves these values in the record until the
    // user corrects them.
    r.zipCode = zipCode;
    // The record holds the area code as int16_t, while the check is given the long read from the
    // box.
    r.areaCode = static_cast<int16_t>(areaCode);
    // lstrcmpiA ignores case, so "Secret" and "sEcReT" pass; the password kept is the first box's
    // spelling.
    if (const char* failure = CheckNewAccount(r.password, verify, zipCode, areaCode)) {
        ShowNote(page, failure);
        return -1;
    }
    return 0;
}

// Page 4: more about the user, all optional.
void FillMoreChoices(HWND page)
{
    SetDlgItemTextA(page, IDE_MORE_WEB, "http://");
    // The list order gives the gender codes: the index chosen (0, 1 or 2) is stored as it is.
    for (const char* gender : {"Not Specified", "Male", "Female"})
        SendDlgItemMessageA(page, IDC_MORE_GENDER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gender));
    // Starts on "Not Specified", so gender is 0 unless the user changes it.
    SendDlgItemMessageA(page, IDC_MORE_GENDER, CB_SETCURSEL, 0, 0);
}

LONG_PTR AcceptMore(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    ReadFields(page, r, kMoreFields);
    // Age comes from at most 3 characters and is narrowed to int16_t.
    r.age = static_cast<int16_t>(ReadNumberField(page, IDE_MORE_AGE, 3));
    LRESULT gender = SendDlgItemMessageA(page, IDC_MORE_GENDER, CB_GETCURSEL, 0, 0);
    // With no selection CB_ERR would be stored; 0, "Not Specified", is used instead.
    r.gender = static_cast<int16_t>(gender == CB_ERR ? 0 : gender);
    return 0;
}

void OnMoreCommand(HWND page, WORD id, WORD code)
{
    // The more-info button only shows a note; nothing is read or changed.
    if (id == IDB_MORE_INFO && code == BN_CLICKED)
        ShowNote(page, "Not Yet Implemented");
}

// Page 6: sends the record and waits for the number.
void ShowSending(HWND page, bool retry)
{
    SetDlgItemTextA(page, IDT_SENDING_STATUS, kSendingStatus);
    // Retry is shown only after a failed reply; each new attempt hides it again.
    ShowWindow(GetDlgItem(page, IDB_SENDING_RETRY), retry ? SW_SHOW : SW_HIDE);
}

void StartSending(HWND page)
{
    // A made hook runs once per sheet, so coming back to this page later neither resets this
    // handle nor sends a second request.
    signup.sendingPage = page;
    ShowSending(page, false);
    // The send waits for a 1 ms timer, so it runs from the message loop after the page is made
    // rather than during its creation; Retry goes the same way.
    SetTimer(page, kSendTimer, 1, nullptr);
}

void SendRequest(HWND page, UINT_PTR timer)
{
    // A timer with another id leaves everything alone.
    if (timer != kSendTimer)
        return;
    // Killed first, so each scheduling sends exactly one request.
    KillTimer(page, kSendTimer);
    ShowSending(page, false);
    // A request always carries number 0, and until a reply sets a number SendingButtons offers
    // only a disabled Finish.
    signup.record.userNumber = 0;
    // The whole record is the payload of a SERVER_SIGNUP packet, and its size is the length.
    DS_WPacket(signup.socket, SERVER_SIGNUP, reinterpret_cast<const char*>(&signup.record), sizeof signup.record);
}

void TakeReply(HWND page, const PACKET_DATA& reply)
{
    // A reply shorter than four bytes, or one holding 0, counts as failure; e.g. the two-byte
    // "\0\0" reply yields 0, and the page shows the server error and Retry.
    signup.record.userNumber = SignupReplyNumber(reply);
    if (signup.record.userNumber == 0) {
        SetDlgItemTextA(page, IDT_SENDING_STATUS, "Status: Server Error. Try again later.");
        ShowWindow(GetDlgItem(page, IDB_SENDING_RETRY), SW_SHOW);
        return;
    }
    // The prefix is 32 characters, so even a 20-digit number with its closing bracket and
    // terminator fits in 64 bytes.
    char status[64];
    std::snprintf(status, sizeof status, "Status: Done. Your new UID# is (%lu)",
                  static_cast<unsigned long>(signup.record.userNumber));
    SetDlgItemTextA(page, IDT_SENDING_STATUS, status);
    // Another page on show keeps its buttons; this one offers Finish when shown.
    if (IsCurrentPage(page))
        OfferButtons(page, PSWIZB_FINISH);
}

void OnSendingCommand(HWND page, WORD id, WORD code)
{
    // Retry schedules the same one-shot timer, so the resend goes through SendRequest just as the
    // first send did.
    if (id == IDB_SENDING_RETRY && code == BN_CLICKED)
        SetTimer(page, kSendTimer, 1, nullptr);
}

// A number that came while the user looked at other pages is kept.
DWORD SendingButtons(HWND)
{
    // Used instead of the row's 0 buttons: Finish is enabled only once a nonzero number is in the
    // record, e.g. 31337 received while the ready page was on show.
    return signup.record.userNumber ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH;
}

LONG_PTR FinishNew(HWND)
{
    // Sets the flag that RunSignupWizard checks; 0 lets the sheet close.
    signup.finished = true;
    return 0;
}

// Page 7: an account the user has already.
LONG_PTR AcceptExisting(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    char verify[sizeof r.password] = {};
    // The same password box ids as on the registration page, each on its own page.
    ReadField(page, IDE_SIGNUP_PASSWORD, r.password, sizeof r.password);
    ReadField(page, IDE_SIGNUP_VERIFY, verify, sizeof verify);
    // The comparison ignores case, so "abc" and "ABC" match but fail the 4-character minimum; TRUE
    // keeps the sheet open on this page.
    if (const char* failure = CheckExistingAccount(r.password, verify)) {
        ShowNote(page, failure);
        return TRUE;
    }
    // Read only after the checks pass, from at most 9 characters, e.g. "777" gives 777; an
    // existing account sends nothing to the server.
    r.userNumber = static_cast<uint32_t>(ReadNumberField(page, IDE_EXISTING_NUMBER, 9));
    signup.finished = true;
    return 0;
}

// Back to the start, never through the sending page: choosing an existing
// account must not register a new one.
LONG_PTR BackToWelcome(HWND)
{
    // A template id makes the sheet jump, instead of stepping back one row to the sending page,
    // whose made hook would send a registration.
    return IDD_SIGNUP_WELCOME;
}

// One row per page, in sheet order, so Next steps to the following row; fields follow
// WizardPageRule: template, text, up to six limits (unused ones zero and skipped), buttons, then
// the made, shown, buttonsNow, next, back, finish, command, reply and timer hooks.
const WizardPageRule kPages[] = {
    {IDD_SIGNUP_WELCOME,
     kWelcomeText,
     {},
     PSWIZB_NEXT,
     StartAfresh,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     OnWelcomeCommand,
     nullptr,
     nullptr},
    {IDD_SIGNUP_FIND_ME,
     kFindMeText,
     {{IDE_SIGNUP_EMAIL, 49}, {IDE_SIGNUP_NICK, 19}, {IDE_SIGNUP_FIRST, 24}, {IDE_SIGNUP_LAST, 24}},
     PSWIZB_BACK | PSWIZB_NEXT,
     nullptr,
     nullptr,
     nullptr,
     AcceptFindMe,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {IDD_SIGNUP_REQUIRED,
     kRequiredText,
     {{IDE_SIGNUP_PASSWORD, 9}, {IDE_SIGNUP_VERIFY, 9}},
     PSWIZB_BACK | PSWIZB_NEXT,
     nullptr,
     nullptr,
     nullptr,
     AcceptRequired,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {IDD_SIGNUP_MORE,
     kMoreText,
     {{IDE_MORE_CITY, 29},
      {IDE_MORE_STATE, 29},
      {IDE_MORE_COUNTRY, 29},
      {IDE_MORE_PHONE, 19},
      {IDE_MORE_WEB, 74},
      {IDE_MORE_AGE, 3}},
     PSWIZB_BACK | PSWIZB_NEXT,
     FillMoreChoices,
     nullptr,
     nullptr,
     AcceptMore,
     nullptr,
     nullptr,
     OnMoreCommand,
     nullptr,
     nullptr},
    {IDD_SIGNUP_READY,
     kReadyText,
     {},
     PSWIZB_BACK | PSWIZB_NEXT,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {IDD_SIGNUP_SENDING,
     kSendingText,
     {},
     0,
     StartSending,
     nullptr,
     SendingButtons,
     nullptr,
     nullptr,
     FinishNew,
     OnSendingCommand,
     TakeReply,
     SendRequest},
    {IDD_SIGNUP_EXISTING,
     kExistingText,
     {{IDE_EXISTING_NUMBER, 9}, {IDE_SIGNUP_PASSWORD, 9}, {IDE_SIGNUP_VERIFY, 9}},
     PSWIZB_BACK | PSWIZB_FINISH,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     BackToWelcome,
     AcceptExisting,
     nullptr,
     nullptr,
     nullptr},
};

}  // namespace

bool RunSignupWizard(HWND parent, USER_INFO_STRUCT* account, SOCKET serverSocket)
{
    // Nothing comes back when a registration wizard is open already.
    const std::optional<Signup> run = RunWizardOnce(signup, parent, kPages, serverSocket);
    // A refused second wizard or a cancelled run leaves *account untouched.
    if (!run || !run->finished)
        return false;
    *account = run->record;
    return true;
}

void DeliverSignupReply(const PACKET_DATA& packet, SOCKET serverSocket)
{
    // SendMessageA returns only after the page has handled the reply, so the caller's packet stays
    // valid for the whole handling.
    if (signup.sendingPage)
        SendMessageA(signup.sendingPage, WM_ENLIST_REPLY, reinterpret_cast<WPARAM>(&packet), serverSocket);
}
