// The seven pages of the registration wizard. The record and the open
// wizard are module-wide: there is one registration at a time.
#include "SignupWizard.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "EnlistRes.h"
#include "WizardFields.h"
#include "WizardPage.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"

namespace {

const UINT_PTR kSendTimer = 10;

struct Signup {
    bool open;
    bool finished;
    unsigned socket;
    HWND sendingPage;
    USER_INFO_STRUCT record;
};

Signup signup = {};

const char kWelcomeText[] =
    "Welcome to the NUV Registration Wizard. This wizard will quickly and easily help you set up "
    "a new account on NUV. Your #1 source for fun, friends, and firepower.";
const char kFindMeText[] =
    "Most of the information the wizard will ask for is voluntary. The following information is "
    "the most important to make it easier for others to find you online.";
const char kRequiredText[] =
    "The following information is required to create your account. Please remember your "
    "password, it will be linked to the UID# that you will receive at the end of this wizard.";
const char kMoreText[] = "More optional information you may enter if you wish.";
const char kReadyText[] =
    "The wizard will now attemp to create your account. Press finish to create your account!";
const char kSendingText[] = "The wizard is now attempting to create your new NUV account!";
const char kExistingText[] = "Enter your NUV# and password to use your existing account.";
const char kSendingStatus[] = "Status: Sending Request...";

void LimitField(HWND page, int control, int characters)
{
    SendDlgItemMessageA(page, control, EM_LIMITTEXT, characters, 0);
}

UINT NoticeCode(LPARAM lParam) { return reinterpret_cast<NMHDR*>(lParam)->code; }

bool Clicked(WPARAM wParam, int control)
{
    return LOWORD(wParam) == control && HIWORD(wParam) == BN_CLICKED;
}

// Page 1.
INT_PTR CALLBACK WelcomePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        std::memset(&signup.record, 0, sizeof signup.record);
        ShowExplanation(page, kWelcomeText);
        DW_Center(GetParent(page), true);
        return TRUE;
    case WM_COMMAND:
        if (Clicked(wParam, IDB_WELCOME_EXISTING))
            PropSheet_SetCurSelByID(GetParent(page), IDD_SIGNUP_EXISTING);
        return TRUE;
    case WM_NOTIFY:
        if (NoticeCode(lParam) == PSN_SETACTIVE)
            OfferButtons(page, PSWIZB_NEXT);
        return Answer(page, 0);
    }
    return FALSE;
}

// Page 2: what lets others find the user.
bool AcceptFindMe(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    ReadField(page, IDE_SIGNUP_EMAIL, r.email, sizeof r.email);
    ReadField(page, IDE_SIGNUP_NICK, r.nickname, sizeof r.nickname);
    ReadField(page, IDE_SIGNUP_FIRST, r.firstName, sizeof r.firstName);
    ReadField(page, IDE_SIGNUP_LAST, r.lastName, sizeof r.lastName);
    if (r.email[0] || r.nickname[0] || r.firstName[0] || r.lastName[0])
        return true;
    return MessageBoxA(GetParent(page),
               "If you do not enter any information here, the only way others\n"
               "can find you is if they know your NUV#.\n\nAre you sure you want to continue?",
               "NUV", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

INT_PTR CALLBACK FindMePage(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowExplanation(page, kFindMeText);
        LimitField(page, IDE_SIGNUP_EMAIL, 49);
        LimitField(page, IDE_SIGNUP_NICK, 19);
        LimitField(page, IDE_SIGNUP_FIRST, 24);
        LimitField(page, IDE_SIGNUP_LAST, 24);
        return TRUE;
    case WM_NOTIFY:
        switch (NoticeCode(lParam)) {
        case PSN_SETACTIVE:
            OfferButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
            return Answer(page, 0);
        case PSN_WIZNEXT:
            return Answer(page, AcceptFindMe(page) ? 0 : -1);
        }
        return Answer(page, 0);
    }
    return FALSE;
}

// Page 3: the password and the numbers an account needs.
bool AcceptRequired(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    long zipCode = ReadNumberField(page, IDE_SIGNUP_ZIP, 9);
    long areaCode = ReadNumberField(page, IDE_SIGNUP_AREA, 9);
    char verify[sizeof r.password] = {};
    ReadField(page, IDE_SIGNUP_PASSWORD, r.password, sizeof r.password);
    ReadField(page, IDE_SIGNUP_VERIFY, verify, sizeof verify);
    r.zipCode = zipCode;
    r.areaCode = static_cast<int16_t>(areaCode);
    if (const char* failure = CheckNewAccount(r.password, verify, zipCode, areaCode)) {
        ShowNote(page, failure);
        return false;
    }
    return true;
}

INT_PTR CALLBACK RequiredPage(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowExplanation(page, kRequiredText);
        LimitField(page, IDE_SIGNUP_PASSWORD, 9);
        LimitField(page, IDE_SIGNUP_VERIFY, 9);
        return TRUE;
    case WM_NOTIFY:
        switch (NoticeCode(lParam)) {
        case PSN_SETACTIVE:
            OfferButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
            return Answer(page, 0);
        case PSN_WIZNEXT:
            return Answer(page, AcceptRequired(page) ? 0 : -1);
        }
        return Answer(page, 0);
    }
    return FALSE;
}

// Page 4: more about the user, all optional.
void InitMore(HWND page)
{
    ShowExplanation(page, kMoreText);
    LimitField(page, IDE_MORE_CITY, 29);
    LimitField(page, IDE_MORE_STATE, 29);
    LimitField(page, IDE_MORE_COUNTRY, 29);
    LimitField(page, IDE_MORE_PHONE, 19);
    LimitField(page, IDE_MORE_WEB, 74);
    LimitField(page, IDE_MORE_AGE, 3);
    SetDlgItemTextA(page, IDE_MORE_WEB, "http://");
    for (const char* gender : {"Not Specified", "Male", "Female"})
        SendDlgItemMessageA(page, IDC_MORE_GENDER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gender));
    SendDlgItemMessageA(page, IDC_MORE_GENDER, CB_SETCURSEL, 0, 0);
}

void AcceptMore(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    ReadField(page, IDE_MORE_CITY, r.city, sizeof r.city);
    ReadField(page, IDE_MORE_STATE, r.state, sizeof r.state);
    ReadField(page, IDE_MORE_COUNTRY, r.country, sizeof r.country);
    ReadField(page, IDE_MORE_PHONE, r.phone, sizeof r.phone);
    ReadField(page, IDE_MORE_WEB, r.webPage, sizeof r.webPage);
    r.age = static_cast<int16_t>(ReadNumberField(page, IDE_MORE_AGE, 3));
    LRESULT gender = SendDlgItemMessageA(page, IDC_MORE_GENDER, CB_GETCURSEL, 0, 0);
    r.gender = static_cast<int16_t>(gender == CB_ERR ? 0 : gender);
}

INT_PTR CALLBACK MorePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitMore(page);
        return TRUE;
    case WM_COMMAND:
        if (Clicked(wParam, IDB_MORE_INFO))
            ShowNote(page, "Not Yet Implemented");
        return TRUE;
    case WM_NOTIFY:
        switch (NoticeCode(lParam)) {
        case PSN_SETACTIVE:
            OfferButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
            break;
        case PSN_WIZNEXT:
            AcceptMore(page);
            break;
        }
        return Answer(page, 0);
    }
    return FALSE;
}

// Page 5.
INT_PTR CALLBACK ReadyPage(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowExplanation(page, kReadyText);
        return TRUE;
    case WM_NOTIFY:
        if (NoticeCode(lParam) == PSN_SETACTIVE)
            OfferButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
        return Answer(page, 0);
    }
    return FALSE;
}

// Page 6: sends the record and waits for the number.
void ShowSending(HWND page, bool retry)
{
    SetDlgItemTextA(page, IDT_SENDING_STATUS, kSendingStatus);
    ShowWindow(GetDlgItem(page, IDB_SENDING_RETRY), retry ? SW_SHOW : SW_HIDE);
}

void SendRequest(HWND page)
{
    KillTimer(page, kSendTimer);
    ShowSending(page, false);
    signup.record.userNumber = 0;
    DS_WPacket(signup.socket, SERVER_SIGNUP, reinterpret_cast<const char*>(&signup.record),
               sizeof signup.record);
}

void TakeReply(HWND page, const PACKET_DATA& reply)
{
    signup.record.userNumber = SignupReplyNumber(reply);
    if (signup.record.userNumber == 0) {
        SetDlgItemTextA(page, IDT_SENDING_STATUS, "Status: Server Error. Try again later.");
        ShowWindow(GetDlgItem(page, IDB_SENDING_RETRY), SW_SHOW);
        return;
    }
    char status[64];
    std::snprintf(status, sizeof status, "Status: Done. Your new UID# is (%lu)",
                  static_cast<unsigned long>(signup.record.userNumber));
    SetDlgItemTextA(page, IDT_SENDING_STATUS, status);
    // Another page on show keeps its buttons; this one offers Finish when shown.
    if (IsCurrentPage(page))
        OfferButtons(page, PSWIZB_FINISH);
}

INT_PTR CALLBACK SendingPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        signup.sendingPage = page;
        ShowExplanation(page, kSendingText);
        ShowSending(page, false);
        SetTimer(page, kSendTimer, 1, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam == kSendTimer)
            SendRequest(page);
        return TRUE;
    case WM_USER:
        TakeReply(page, *reinterpret_cast<const PACKET_DATA*>(wParam));
        return TRUE;
    case WM_COMMAND:
        if (Clicked(wParam, IDB_SENDING_RETRY))
            SetTimer(page, kSendTimer, 1, nullptr);
        return TRUE;
    case WM_NOTIFY:
        switch (NoticeCode(lParam)) {
        case PSN_SETACTIVE:
            // A number that came while the user looked at other pages is kept.
            OfferButtons(page, signup.record.userNumber ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH);
            break;
        case PSN_WIZFINISH:
            signup.finished = true;
            break;
        }
        return Answer(page, 0);
    }
    return FALSE;
}

// Page 7: an account the user has already.
bool AcceptExisting(HWND page)
{
    USER_INFO_STRUCT& r = signup.record;
    char verify[sizeof r.password] = {};
    ReadField(page, IDE_SIGNUP_PASSWORD, r.password, sizeof r.password);
    ReadField(page, IDE_SIGNUP_VERIFY, verify, sizeof verify);
    if (const char* failure = CheckExistingAccount(r.password, verify)) {
        ShowNote(page, failure);
        return false;
    }
    r.userNumber = static_cast<uint32_t>(ReadNumberField(page, IDE_EXISTING_NUMBER, 9));
    signup.finished = true;
    return true;
}

INT_PTR CALLBACK ExistingPage(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowExplanation(page, kExistingText);
        LimitField(page, IDE_EXISTING_NUMBER, 9);
        LimitField(page, IDE_SIGNUP_PASSWORD, 9);
        LimitField(page, IDE_SIGNUP_VERIFY, 9);
        return TRUE;
    case WM_NOTIFY:
        switch (NoticeCode(lParam)) {
        case PSN_SETACTIVE:
            OfferButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
            return Answer(page, 0);
        case PSN_WIZBACK:
            // Back to the start, never through the sending page: choosing an
            // existing account must not register a new one.
            return Answer(page, IDD_SIGNUP_WELCOME);
        case PSN_WIZFINISH:
            return Answer(page, AcceptExisting(page) ? 0 : TRUE);
        }
        return Answer(page, 0);
    }
    return FALSE;
}

} // namespace

bool RunSignupWizard(HWND parent, USER_INFO_STRUCT* account, unsigned serverSocket)
{
    if (signup.open)
        return false;
    signup = Signup{};
    signup.open = true;
    signup.socket = serverSocket;
    PROPSHEETPAGEA pages[] = {
        WizardPageOf(IDD_SIGNUP_WELCOME, WelcomePage),
        WizardPageOf(IDD_SIGNUP_FIND_ME, FindMePage),
        WizardPageOf(IDD_SIGNUP_REQUIRED, RequiredPage),
        WizardPageOf(IDD_SIGNUP_MORE, MorePage),
        WizardPageOf(IDD_SIGNUP_READY, ReadyPage),
        WizardPageOf(IDD_SIGNUP_SENDING, SendingPage),
        WizardPageOf(IDD_SIGNUP_EXISTING, ExistingPage),
    };
    RunWizard(parent, pages, static_cast<int>(sizeof pages / sizeof pages[0]));
    bool finished = signup.finished;
    if (finished)
        *account = signup.record;
    signup = Signup{};
    return finished;
}

void DeliverSignupReply(const PACKET_DATA& packet, unsigned serverSocket)
{
    if (signup.sendingPage)
        SendMessageA(signup.sendingPage, WM_USER, reinterpret_cast<WPARAM>(&packet), serverSocket);
}
