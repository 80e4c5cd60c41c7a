// The wizards driven through their pages as a user would, against a socket
// pair standing in for the server.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "EnlistRes.h"
#include "WizardScript.h"
#include "codes.h"
#include "enlist.h"
#include "roster.h"

namespace {

// A connected pair of loopback sockets: the client's end is handed to the
// wizard, the test reads the requests from the server's end.
class SocketPair {
public:
    // Binding to loopback with port 0 lets the system choose a port, which getsockname then reads
    // back for connect.
    SocketPair()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        client_ = socket(AF_INET, SOCK_STREAM, 0);
        // On loopback the connection completes against the listen backlog, so accept returns
        // without a second thread.
        connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        server_ = accept(listener, nullptr, nullptr);
        closesocket(listener);
        // A 10-second receive timeout turns a request that never came into a failed read rather
        // than a hung test.
        DWORD waitMs = 10000;
        setsockopt(server_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&waitMs), sizeof waitMs);
    }
    ~SocketPair()
    {
        closesocket(client_);
        closesocket(server_);
        WSACleanup();
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    // Cast to the unsigned type that the exports take for a socket.
    unsigned client() const { return static_cast<unsigned>(client_); }

    // The next request the server end received; type 0 when none came.
    PACKET_DATA receive()
    {
        PACKET_DATA packet = {};
        // Reads the packet's first four bytes, then as many data bytes as its length field gives;
        // a short read or a timeout yields type 0.
        if (!readAll(reinterpret_cast<char*>(&packet), 4) || !readAll(packet.data, packet.length))
            packet.type = 0;
        return packet;
    }

    // Whether the server end holds unread bytes; whatever the wizard sent
    // has arrived by the time it returned.
    bool anythingCame()
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(server_, &readable);
        timeval wait = {0, 200000};
        // Waits up to 200 ms; select ignores its first argument on Windows.
        return select(0, &readable, nullptr, nullptr, &wait) > 0;
    }

private:
    bool readAll(char* to, int length)
    {
        for (int got = 0; got < length;) {
            // recv may return fewer bytes than asked, so the loop goes on; 0 (closed) or an error,
            // the timeout included, fails the read.
            int n = recv(server_, to + got, length - got, 0);
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }

    SOCKET client_;
    SOCKET server_;
};

PACKET_DATA Reply(uint16_t type, const void* payload, uint16_t length)
{
    PACKET_DATA packet = {};
    packet.type = type;
    packet.length = length;
    // Copies length bytes of payload, e.g. 4 for a number or 2 for "\0\0".
    std::memcpy(packet.data, payload, length);
    return packet;
}

std::string Number(uint32_t number)
{
    return std::to_string(number);
}

std::string Shown(int control)
{
    return TextOf(control);
}

TEST(SignupWizard, NewAccountGetsTheServersNumber)
{
    SocketPair server;
    PACKET_DATA request = {};
    std::string refused, done, retryStatus;
    WizardScript script({
        [] { PressWizard(PSBTN_NEXT); },
        [] {
            Type(IDE_SIGNUP_EMAIL, "ann@example.org");
            Type(IDE_SIGNUP_NICK, "Ann");
        },
        [] { PressWizard(PSBTN_NEXT); },
        [] {
            // "0" reads as zip code 0, so AcceptRequired refuses with the zip and area note, which
            // a later step closes.
            Type(IDE_SIGNUP_ZIP, "0");
            Type(IDE_SIGNUP_AREA, "212");
            Type(IDE_SIGNUP_PASSWORD, "Secret");
            // Differs only in case, which the password check accepts.
            Type(IDE_SIGNUP_VERIFY, "sEcReT");
        },
        [] { PressWizard(PSBTN_NEXT); },
        [&] { refused = AnswerBox(IDOK); },
        [] { Type(IDE_SIGNUP_ZIP, " 10001x"); },
        [] { PressWizard(PSBTN_NEXT); },
        [] {
            Type(IDE_MORE_CITY, "New York");
            Type(IDE_MORE_AGE, "33");
        },
        [] { PressWizard(PSBTN_NEXT); },
        [] { PressWizard(PSBTN_NEXT); },
        [] {},
        [&] {
            request = server.receive();
            // Two bytes cannot hold a number, so the reply reads as 0 and the page shows the
            // server error with Retry.
            DZ_Message(Reply(SERVER_SIGNUP, "\0\0", 2), server.client());
        },
        [&] {
            // A page is a dialog: the dialog manager's own messages reach it
            // too (DM_GETDEFID is WM_USER) and are no server reply.
            for (UINT message : {UINT(DM_GETDEFID), UINT(DM_SETDEFID), UINT(DM_REPOSITION)})
                SendMessageA(CurrentPage(), message, 0, 0);
            retryStatus = Shown(IDT_SENDING_STATUS);
            const uint32_t number = 4242;
            // A four-byte reply is taken even though Retry was never pressed, and the status shows
            // the number at once.
            DZ_Message(Reply(SERVER_SIGNUP, &number, sizeof number), server.client());
            done = Shown(IDT_SENDING_STATUS);
        },
        [] { PressWizard(PSBTN_FINISH); },
    });
    USER_INFO_STRUCT account = {};
    ASSERT_TRUE(DZ_Signup(nullptr, &account, server.client()));
    EXPECT_TRUE(script.done());
    EXPECT_EQ("Please fill in the Zip Code and Area Code.", refused);
    EXPECT_EQ("Status: Server Error. Try again later.", retryStatus);
    EXPECT_EQ("Status: Done. Your new UID# is (4242)", done);

    ASSERT_EQ(SERVER_SIGNUP, request.type);
    ASSERT_EQ(sizeof(USER_INFO_STRUCT), request.length);
    USER_INFO_STRUCT sent;
    std::memcpy(&sent, request.data, sizeof sent);
    // SendRequest always sets number 0 before sending.
    EXPECT_EQ(0u, sent.userNumber);
    EXPECT_STREQ("ann@example.org", sent.email);
    EXPECT_STREQ("Ann", sent.nickname);
    EXPECT_STREQ("Secret", sent.password);
    EXPECT_EQ(10001, sent.zipCode);
    EXPECT_EQ(212, sent.areaCode);
    EXPECT_STREQ("New York", sent.city);
    EXPECT_STREQ("http://", sent.webPage);
    EXPECT_EQ(33, sent.age);
    // 0 is the preselected "Not Specified".
    EXPECT_EQ(0, sent.gender);

    EXPECT_EQ(4242u, account.userNumber);
    // The kept password is the first box's spelling, not the verify box's.
    EXPECT_STREQ("Secret", account.password);
}

// A text box and the letter typed into it, far more of it than any field
// of a record holds.
struct LongBox {
    int control;
    char letter;
};

// 200 letters in each box, so each field keeps only as many as fit.
template <size_t Count>
void TypeLong(const LongBox (&boxes)[Count])
{
    for (const LongBox& box : boxes)
        Type(box.control, std::string(200, box.letter).c_str());
}

// Where the boxes typed with TypeLong landed in the record a request
// carries: its runs of one repeated letter in record order, each as the
// letter and its length ("e50 n20").
std::string LetterRuns(const PACKET_DATA& request)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.data);
    std::string runs;
    for (size_t at = 0; at < request.length;) {
        size_t end = at + 1;
        while (end < request.length && bytes[end] == bytes[at])
            ++end;
        // Only letter runs longer than one count, so single stray bytes, such as those of numbers,
        // do not show up.
        if (std::isalpha(bytes[at]) && end - at > 1)
            runs += (runs.empty() ? "" : " ") + std::string(1, static_cast<char>(bytes[at])) + std::to_string(end - at);
        at = end;
    }
    return runs;
}

// Each text box of the registration fills its own field of the record sent,
// cut to the field's size and ended there.
TEST(SignupWizard, EachBoxFillsItsOwnFieldCutToItsSize)
{
    SocketPair server;
    PACKET_DATA request = {};
    WizardScript script({
        [] { PressWizard(PSBTN_NEXT); },
        [] {
            // Next is pressed in the same step as the typing, so the fields are read at once.
            TypeLong(
                {{IDE_SIGNUP_EMAIL, 'e'}, {IDE_SIGNUP_NICK, 'n'}, {IDE_SIGNUP_FIRST, 'f'}, {IDE_SIGNUP_LAST, 'l'}});
            PressWizard(PSBTN_NEXT);
        },
        [] {
            Type(IDE_SIGNUP_ZIP, "10001");
            Type(IDE_SIGNUP_AREA, "212");
            Type(IDE_SIGNUP_PASSWORD, "Secret");
            Type(IDE_SIGNUP_VERIFY, "Secret");
            PressWizard(PSBTN_NEXT);
        },
        [] {
            TypeLong({{IDE_MORE_CITY, 'c'},
                      {IDE_MORE_STATE, 's'},
                      {IDE_MORE_COUNTRY, 'o'},
                      {IDE_MORE_PHONE, 'p'},
                      {IDE_MORE_WEB, 'w'}});
            PressWizard(PSBTN_NEXT);
        },
        [] { PressWizard(PSBTN_NEXT); },
        [] {},
        [&] {
            request = server.receive();
            // Cancel after the request has arrived, so DZ_Signup returns false while the sent
            // record is still checked.
            PressWizard(PSBTN_CANCEL);
        },
    });
    USER_INFO_STRUCT account = {};
    EXPECT_FALSE(DZ_Signup(nullptr, &account, server.client()));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(SERVER_SIGNUP, request.type);
    EXPECT_EQ(sizeof(USER_INFO_STRUCT), request.length);
    // Each count is what its field keeps of the 200 letters, and the runs follow the record's
    // field order.
    EXPECT_EQ("e50 n20 f25 l25 c30 s30 o30 p20 w75", LetterRuns(request));
}

TEST(SignupWizard, ExistingAccountNeverSendsARegistration)
{
    SocketPair server;
    std::string shortPassword;
    WizardScript script({
        [] { PostMessageA(CurrentPage(), WM_COMMAND, MAKEWPARAM(IDB_WELCOME_EXISTING, BN_CLICKED), 0); },
        [] { PressWizard(PSBTN_BACK); },
        [] { EXPECT_EQ(0, PropSheet_HwndToIndex(Sheet(), CurrentPage())) << "Back leads to the start"; },
        [] { PostMessageA(CurrentPage(), WM_COMMAND, MAKEWPARAM(IDB_WELCOME_EXISTING, BN_CLICKED), 0); },
        [] {
            Type(IDE_EXISTING_NUMBER, "777");
            Type(IDE_SIGNUP_PASSWORD, "abc");
            // Matches "abc" without regard to case but is only 3 characters, so Finish is refused
            // with a note.
            Type(IDE_SIGNUP_VERIFY, "ABC");
        },
        [] { PressWizard(PSBTN_FINISH); },
        [&] { shortPassword = AnswerBox(IDOK); },
        [] {
            Type(IDE_SIGNUP_PASSWORD, "abcd");
            // Four characters pass, and Finish now ends the wizard.
            Type(IDE_SIGNUP_VERIFY, "ABCD");
        },
        [] { PressWizard(PSBTN_FINISH); },
    });
    USER_INFO_STRUCT account = {};
    ASSERT_TRUE(DZ_Signup(nullptr, &account, server.client()));
    EXPECT_TRUE(script.done());
    EXPECT_EQ("Your password needs to be at least 4 characters.", shortPassword);
    EXPECT_EQ(777u, account.userNumber);
    EXPECT_STREQ("abcd", account.password);
    // Only the sending page sends, and it was never made in this run.
    EXPECT_FALSE(server.anythingCame()) << "nothing was sent to the server";
}

TEST(SignupWizard, SecondWizardAndCancel)
{
    bool second = true;
    WizardScript script({
        [&] {
            USER_INFO_STRUCT other = {};
            // Called while the first wizard is open, so open is set and this returns false at
            // once; socket 0 is never used.
            second = DZ_Signup(nullptr, &other, 0);
        },
        [] { PressWizard(PSBTN_CANCEL); },
    });
    USER_INFO_STRUCT account = {};
    account.userNumber = 99;
    // Cancel ends the first wizard without finished, so DZ_Signup returns false.
    EXPECT_FALSE(DZ_Signup(nullptr, &account, 0));
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(second);
    EXPECT_EQ(99u, account.userNumber) << "a cancelled wizard leaves the record alone";
}

// The wizard's Next and Finish buttons.
const int kNextButton = 0x3024;
const int kFinishButton = 0x3025;

bool Offered(int button)
{
    // The wizard buttons belong to the sheet, not to the page.
    HWND control = GetDlgItem(Sheet(), button);
    // Both checks are needed, as a hidden button can still be enabled.
    return IsWindowVisible(control) && IsWindowEnabled(control);
}

TEST(SignupWizard, NumberArrivingOnAnotherPageWaitsForTheSendingPage)
{
    SocketPair server;
    bool nextOnReadyPage = false;
    WizardScript script({
        [] { PressWizard(PSBTN_NEXT); },
        [] {
            Type(IDE_SIGNUP_NICK, "Cy");
            PressWizard(PSBTN_NEXT);
        },
        [] {
            Type(IDE_SIGNUP_ZIP, "1");
            Type(IDE_SIGNUP_AREA, "2");
            Type(IDE_SIGNUP_PASSWORD, "pass");
            Type(IDE_SIGNUP_VERIFY, "pass");
        },
        [] { PressWizard(PSBTN_NEXT); },
        [] { PressWizard(PSBTN_NEXT); },
        [] { PressWizard(PSBTN_NEXT); },
        [] {},
        [&] {
            server.receive();
            // Back to the ready page once the request has gone out.
            PressWizard(PSBTN_BACK);
        },
        [&] {
            const uint32_t number = 31337;
            // Arrives while the ready page is on show: TakeReply stores the number and status but
            // leaves the ready page's buttons.
            DZ_Message(Reply(SERVER_SIGNUP, &number, sizeof number), server.client());
        },
        [&] {
            nextOnReadyPage = Offered(kNextButton);
            // Next returns to the sending page without a second request, its made hook having run
            // once; SendingButtons now offers Finish.
            PressWizard(PSBTN_NEXT);
        },
        [] { PressWizard(PSBTN_FINISH); },
    });
    USER_INFO_STRUCT account = {};
    ASSERT_TRUE(DZ_Signup(nullptr, &account, server.client()));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(nextOnReadyPage) << "the page on show keeps its own buttons";
    EXPECT_EQ(31337u, account.userNumber);
}

SEARCH_INFO_STRUCT Hit(uint32_t number, const char* nickname)
{
    SEARCH_INFO_STRUCT hit = {};
    hit.userNumber = number;
    std::strcpy(hit.nickname, nickname);
    std::strcpy(hit.email, "x@y.z");
    return hit;
}

std::string Cell(int row, int column)
{
    // Text longer than 63 characters would be cut.
    char text[64] = "";
    ListView_GetItemText(GetDlgItem(CurrentPage(), IDL_RESULTS_LIST), row, column, text, sizeof text);
    return text;
}

TEST(SearchWizard, HitsNewestFirstAndAddedToTheList)
{
    SocketPair server;
    // Numbers no earlier run has put in this folder's list.dat.
    const uint32_t base = 1000 + (GetTickCount() % 100000) * 10;
    PACKET_DATA request = {};
    std::string empty, rows;
    bool finishBefore = true;
    bool finishAfter = false;
    WizardScript script({
        [] {
            CheckRadioButton(CurrentPage(), IDR_SEARCH_BY_EMAIL, IDR_SEARCH_BY_NUMBER, IDR_SEARCH_BY_NUMBER);
            // A number search for 0 asks for nothing, so the wizard refuses it with the
            // empty-search note.
            Type(IDE_SEARCH_NUMBER, "0");
        },
        [] { PressWizard(PSBTN_NEXT); },
        [&] { empty = AnswerBox(IDOK); },
        [] {
            Type(IDE_SEARCH_EMAIL, "typed@first.method");
            // The e-mail stays typed, but the name method is checked.
            CheckRadioButton(CurrentPage(), IDR_SEARCH_BY_EMAIL, IDR_SEARCH_BY_NUMBER, IDR_SEARCH_BY_NAME);
            Type(IDE_SEARCH_NICK, "Bo");
        },
        [] { PressWizard(PSBTN_NEXT); },
        [&] {
            request = server.receive();
            // Read before any result has arrived.
            finishBefore = IsWindowEnabled(GetDlgItem(Sheet(), kFinishButton));
            // Sent oldest first; the list shows the latest on top.
            const SEARCH_INFO_STRUCT hits[] = {Hit(base + 1, "Bob"), Hit(base + 2, "B"), Hit(base + 3, "Bo")};
            for (const SEARCH_INFO_STRUCT& hit : hits)
                DZ_Message(Reply(SERVER_SEARCH_RESULT, &hit, sizeof hit), server.client());
            DZ_Message(Reply(SERVER_SEARCH_DONE, "", 0), server.client());
            rows = Cell(0, 0) + "," + Cell(1, 0) + "," + Cell(2, 0);
            HWND list = GetDlgItem(CurrentPage(), IDL_RESULTS_LIST);
            // Rows 0 and 1 hold base+3 and base+2; row 2, base+1, stays unselected.
            ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
            ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
            // Sent rather than posted, so the contacts are added before the step ends.
            SendMessageA(CurrentPage(), WM_COMMAND, MAKEWPARAM(IDB_RESULTS_ADD, BN_CLICKED), 0);
        },
        // The sheet takes new buttons from its queue.
        [&] { finishAfter = IsWindowEnabled(GetDlgItem(Sheet(), kFinishButton)); },
        [] { PressWizard(PSBTN_FINISH); },
    });
    EXPECT_TRUE(DZ_Find(nullptr, server.client()));
    EXPECT_TRUE(script.done());
    EXPECT_EQ("You must enter information into at least one field.", empty);
    ASSERT_EQ(SERVER_SEARCH, request.type);
    ASSERT_EQ(sizeof(SEARCH_INFO_STRUCT), request.length);
    SEARCH_INFO_STRUCT sent;
    std::memcpy(&sent, request.data, sizeof sent);
    EXPECT_STREQ("", sent.email) << "only the checked method's fields are sent";
    EXPECT_STREQ("Bo", sent.nickname);
    // The reverse of the order of arrival.
    EXPECT_EQ(Number(base + 3) + "," + Number(base + 2) + "," + Number(base + 1), rows);
    EXPECT_FALSE(finishBefore) << "Finish waits for the end of the results";
    EXPECT_TRUE(finishAfter);

    // Present for the two added numbers only.
    EXPECT_NE(nullptr, DU_GetVar(base + 3, 10));
    EXPECT_NE(nullptr, DU_GetVar(base + 2, 10));
    EXPECT_EQ(nullptr, DU_GetVar(base + 1, 10)) << "the unselected row was not added";
    std::ifstream file("list.dat", std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // "B" is under two characters, so the saved contact's nickname is the number followed by its
    // terminator.
    EXPECT_NE(std::string::npos, saved.find(Number(base + 2) + '\0')) << "a one-letter nickname is saved as the number";
}

TEST(SearchWizard, ResultsOfASearchLeftBehindAreDropped)
{
    SocketPair server;
    bool nextKept = false;
    int rowsAfterNewSearch = -1;
    WizardScript script({
        [] {
            Type(IDE_SEARCH_EMAIL, "a@b.c");
            PressWizard(PSBTN_NEXT);
        },
        [] { PressWizard(PSBTN_BACK); },
        [&] {
            const SEARCH_INFO_STRUCT hit = Hit(5, "Eve");
            // The results page is no longer on show, so this hit and the end of results are
            // dropped.
            DZ_Message(Reply(SERVER_SEARCH_RESULT, &hit, sizeof hit), server.client());
            DZ_Message(Reply(SERVER_SEARCH_DONE, "", 0), server.client());
        },
        [&] {
            nextKept = Offered(kNextButton);
            // Next starts a new search, whose results page begins empty.
            PressWizard(PSBTN_NEXT);
        },
        [&] { rowsAfterNewSearch = ListView_GetItemCount(GetDlgItem(CurrentPage(), IDL_RESULTS_LIST)); },
        [] { PressWizard(PSBTN_CANCEL); },
    });
    EXPECT_FALSE(DZ_Find(nullptr, server.client()));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(nextKept) << "the search page keeps Next";
    EXPECT_EQ(0, rowsAfterNewSearch);
}

// The search by name sends each of its boxes in its own field, cut to the
// field's size and ended there.
TEST(SearchWizard, NameBoxesFillTheirOwnFieldsCutToTheirSize)
{
    SocketPair server;
    PACKET_DATA request = {};
    WizardScript script({
        [] {
            CheckRadioButton(CurrentPage(), IDR_SEARCH_BY_EMAIL, IDR_SEARCH_BY_NUMBER, IDR_SEARCH_BY_NAME);
            // Only the name method's three boxes, each filled far past its field.
            TypeLong({{IDE_SEARCH_NICK, 'n'}, {IDE_SEARCH_FIRST, 'f'}, {IDE_SEARCH_LAST, 'l'}});
            PressWizard(PSBTN_NEXT);
        },
        [&] {
            request = server.receive();
            PressWizard(PSBTN_CANCEL);
        },
    });
    EXPECT_FALSE(DZ_Find(nullptr, server.client()));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(SERVER_SEARCH, request.type);
    EXPECT_EQ(sizeof(SEARCH_INFO_STRUCT), request.length);
    // The nickname, first and last name keep 20, 25 and 25 letters, in record order.
    EXPECT_EQ("n20 f25 l25", LetterRuns(request));
}

BOOL CALLBACK CountWindow(HWND, LPARAM counter)
{
    // Counts each top-level window of the thread, and TRUE continues the enumeration.
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int ThreadWindowCount()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Replies that outlive their wizard (or never had one) change nothing: no
// window, no contact, no answer to the server.
TEST(DZ_Message, RepliesWithNoWizardOpenGoNowhere)
{
    SocketPair server;
    const uint32_t number = 5;
    SEARCH_INFO_STRUCT hit;
    // Every byte becomes 'z' (0x7a), so the hit's number reads 0x7a7a7a7a wherever it sits in the
    // record.
    std::memset(&hit, 'z', sizeof hit);
    const uint32_t hitNumber = 0x7a7a7a7a;
    const PACKET_DATA packets[] = {
        Reply(SERVER_SIGNUP, &number, sizeof number),
        Reply(SERVER_SIGNUP, "", 0),
        Reply(SERVER_SEARCH_RESULT, &hit, sizeof hit),
        Reply(SERVER_SEARCH_DONE, "", 0),
        Reply(1299, &hit, sizeof hit),
    };
    // Counted first, so a window left open by any reply shows as a difference.
    const int windowsBefore = ThreadWindowCount();
    for (const PACKET_DATA& packet : packets)
        DZ_Message(packet, server.client());
    EXPECT_EQ(windowsBefore, ThreadWindowCount()) << "a reply opened a window";
    // A contact under either number would mean a reply reached a wizard.
    EXPECT_EQ(nullptr, DU_GetVar(hitNumber, 10)) << "a search hit with no wizard became a contact";
    EXPECT_EQ(nullptr, DU_GetVar(number, 10)) << "a signup number with no wizard became a contact";
    // Nothing was sent back over the client's end.
    EXPECT_FALSE(server.anythingCame()) << "a reply was answered";
}

}  // namespace
