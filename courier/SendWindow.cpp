/*
 * Runs the compose window that sends one message by one of two roads. On Send the addressee and
 * text are checked, the message gets a fresh stamp and editing locks. With a usable address and an
 * online status, a PeerAttempt connects directly under a timer. Otherwise, or once that attempt is
 * unreachable or times out, the same text and stamp go through the main window's server
 * connection, and the window queues in RelayWaiters under a second timer. Delivery or an accepted
 * relay logs the message and destroys the window; a refusal, failure or silence unlocks editing
 * for another try.
 */
#include "SendWindow.h"

#include <cstdio>
#include <memory>
#include <string>

#include "CourierDialog.h"
#include "CourierRes.h"
#include "MessageText.h"
#include "MessageWire.h"
#include "PeerAttempt.h"
#include "RelayWaiters.h"
#include "CourierRosterHooks.h"
#include "ServerRelay.h"
#include "codes.h"
#include "conduit.h"

namespace {

const char kClassName[] = "NUVSendMsg";
const UINT_PTR kPeerTimer = 1;
const UINT_PTR kServerTimer = 2;
// These are defaults that MakeSendRequest copies into each request; the window reads its timeouts
// from the request, not from these constants.
const unsigned kPeerTimeoutMs = 10000;
const unsigned kServerTimeoutMs = 30000;
// wParam: accepted; lParam: the server's reason for a refusal.
const UINT WM_COURIER_RELAY_ANSWER = WM_APP + 40;

struct ComposeState {
    // addressee starts as the request's record; TakeAddressee replaces it when the user typed a
    // number.
    explicit ComposeState(const SendRequest& request) : request(request), addressee(request.user) {}

    SendRequest request;
    USER_INFO_STRUCT addressee;  // the record, or one made from the typed NUV#
    std::string text;            // what is being delivered
    FILETIME_RAW stamp = {};     // its sending time, the same on both roads
    std::unique_ptr<PeerAttempt> attempt;
};

// A request with no contact is recognised by all its bytes being zero, padding included; any
// nonzero byte anywhere counts as addressed.
bool IsUnaddressed(const USER_INFO_STRUCT& user)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&user);
    for (size_t i = 0; i < sizeof user; ++i)
        if (bytes[i])
            return false;
    return true;
}

std::string NameOf(const USER_INFO_STRUCT& user)
{
    const std::string nickname = FieldText(user.nickname, sizeof user.nickname);
    // Falls back to the decimal user number when the nickname field is empty.
    return nickname.empty() ? std::to_string(user.userNumber) : nickname;
}

// The peer road needs an address, and one of a user known to be online: a
// stale address could belong to someone else by now.
bool PeerRoadOpen(const ComposeState& state)
{
    const uint32_t address = state.addressee.address;
    return address != 0 && address != INADDR_NONE && IsConnectedStatus(state.request.status);
}

void SetStatusLine(HWND window, const std::string& text)
{
    SetDlgItemTextA(window, IDT_SEND_STATUS, text.c_str());
}

void SetEditing(HWND window, bool editing)
{
    EnableWindow(GetDlgItem(window, IDOK), editing);
    EnableWindow(GetDlgItem(window, IDE_SEND_NUMBER), editing);
    SendDlgItemMessageA(window, IDE_SEND_TEXT, EM_SETREADONLY, !editing, 0);
}

std::string ItemText(HWND window, int id)
{
    HWND item = GetDlgItem(window, id);
    // The extra char is for the terminator GetWindowTextA writes; the resize then trims to the
    // count it returns, dropping that terminator.
    std::string text(GetWindowTextLengthA(item) + 1, '\0');
    text.resize(GetWindowTextA(item, &text[0], static_cast<int>(text.size())));
    return text;
}

// With no contact given, the addressee is the typed NUV#; nothing else of
// it is known, so it can only be reached through the server.
bool TakeAddressee(HWND window, ComposeState& state)
{
    if (!IsUnaddressed(state.request.user))
        return true;
    uint32_t number = 0;
    if (!ParseUserNumber(ItemText(window, IDE_SEND_NUMBER), &number)) {
        SetStatusLine(window, "Enter the NUV# to send to.");
        return false;
    }
    // This is a fresh zeroed record holding only the number and a nickname made of its digits:
    // typing 1234 gives nickname "1234". Its address stays zero, so PeerRoadOpen is false for it.
    state.addressee = USER_INFO_STRUCT{};
    state.addressee.userNumber = number;
    snprintf(state.addressee.nickname, sizeof state.addressee.nickname, "%lu", static_cast<unsigned long>(number));
    return true;
}

bool TakeText(HWND window, ComposeState& state)
{
    const std::string text = ItemText(window, IDE_SEND_TEXT);
    if (text.empty()) {
        SetStatusLine(window, "Type a message first.");
        return false;
    }
    // The length is checked in bytes, against the same limit that onInit sets on the edit box.
    if (text.size() > static_cast<size_t>(MESSAGE_MAX_TEXT)) {
        SetStatusLine(window, Printf("Too long: at most %d characters.", MESSAGE_MAX_TEXT));
        return false;
    }
    state.text = text;
    return true;
}

// Logged only once it is on its way; the window goes last, taking the state.
void FinishSent(HWND window, ComposeState& state)
{
    LogOutgoing(state.addressee, state.text);
    // Destroying the window runs onDestroy, which kills both timers and leaves the relay queue, so
    // no late tick or answer is routed to this window afterwards.
    DestroyWindow(window);
}

void ShowNotSent(HWND window, ComposeState& state, RelayResult result)
{
    const std::string name = NameOf(state.addressee);
    const char* why = result == RelayResult::NotConnected ? "you are not connected to the NUV server"
                                                          : "the connection to the NUV server failed";
    DW_Info("(NUV) Message Not Sent",
            Printf("%s could not be reached directly, and %s.\r\n\r\n"
                   "Your message is still in its window; send it again later.",
                   name.c_str(), why)
                .c_str(),
            LoadIconA(nullptr, IDI_WARNING));
    SetStatusLine(window, "Not sent.");
    SetEditing(window, true);
}

void SendThroughServer(HWND window, ComposeState& state)
{
    SetStatusLine(window, "Sending through the NUV server...");
    const RelayResult result = RelayThroughServer(state.request.mainWindow, state.addressee.userNumber,
                                                  state.request.ownNumber, state.stamp, state.text);
    if (result != RelayResult::Sent) {
        ShowNotSent(window, state, result);
        return;
    }
    // Sent is not delivered: the server may still refuse it.
    SetStatusLine(window, "Waiting for the NUV server's answer...");
    // The window is queued only after the request went out, so a failed send leaves no waiter
    // behind.
    AwaitRelayAnswer(window, state.addressee.userNumber);
    SetTimer(window, kServerTimer, state.request.serverTimeoutMs, nullptr);
}

void OnRelayAccepted(HWND window, ComposeState& state)
{
    DW_Info("(NUV) Message Sent",
            Printf("%s could not be reached directly, so your message was sent through the "
                   "NUV server, which delivers it.",
                   NameOf(state.addressee).c_str())
                .c_str(),
            LoadIconA(nullptr, IDI_INFORMATION));
    FinishSent(window, state);
}

// The text stays for another try; the log keeps that this one failed.
void OnRelayRefused(HWND window, ComposeState& state, const std::string& reason)
{
    // The prefix marks this failed attempt in the log; a later successful send logs the text again
    // without it.
    LogOutgoing(state.addressee, "(Not delivered) " + state.text);
    SetStatusLine(window, "Not delivered: " + reason);
    SetEditing(window, true);
    DW_Info("(NUV) Message Not Delivered", reason.c_str(), LoadIconA(nullptr, IDI_WARNING));
}

void OnRelayAnswer(HWND window, ComposeState& state, bool accepted, const char* reason)
{
    // Stopping the server timer first keeps it from firing after the answer and reporting silence.
    // A null reason becomes empty text.
    KillTimer(window, kServerTimer);
    if (accepted)
        OnRelayAccepted(window, state);
    else
        OnRelayRefused(window, state, reason ? reason : "");
}

// No answer: the connection may have gone with the message in it.
void OnServerSilent(HWND window)
{
    KillTimer(window, kServerTimer);
    ForgetRelayWaiter(window);
    SetStatusLine(window, "The NUV server did not answer; the message may not have arrived.");
    SetEditing(window, true);
}

void ShowAwayText(const ComposeState& state, const std::string& awayText)
{
    // The zero-byte answer yields empty text, and then no notice is shown.
    if (awayText.empty())
        return;
    DW_Info(Printf("(NUV) Away Message from %s", NameOf(state.addressee).c_str()).c_str(),
            ToEditLines(awayText).c_str(), LoadIconA(nullptr, IDI_INFORMATION));
}

void Settle(HWND window, ComposeState& state, PeerAttempt::Outcome outcome)
{
    // Pending means the attempt goes on, and its timer keeps running.
    if (outcome == PeerAttempt::Outcome::Pending)
        return;
    KillTimer(window, kPeerTimer);
    // The away text is copied out before reset destroys the attempt that holds it.
    const std::string awayText = state.attempt->AwayText();
    // Once the attempt is reset, a connect result that still arrives finds no attempt and goes to
    // DropLateConnection.
    state.attempt.reset();
    if (outcome == PeerAttempt::Outcome::Unreachable) {
        // Unreachable, whether reported by the attempt or forced by the peer timer, falls back to
        // the server with the same text and stamp.
        SendThroughServer(window, state);
        return;
    }
    ShowAwayText(state, awayText);
    FinishSent(window, state);
}

void StartPeerRoad(HWND window, ComposeState& state)
{
    SetStatusLine(window, Printf("Sending to %s...", NameOf(state.addressee).c_str()));
    // The event block is built once here from own number, stamp and text, and the attempt keeps it
    // to send on connecting.
    state.attempt.reset(new PeerAttempt(window, BuildMessageBlock(state.request.ownNumber, state.stamp, state.text)));
    SetTimer(window, kPeerTimer, state.request.peerTimeoutMs, nullptr);
    state.attempt->Start(state.addressee.address, state.request.peerPort);
}

// Each message its own: a text sent again after a refusal is a new one.
FILETIME_RAW NewMessageStamp()
{
    static FILETIME_RAW last = {};  // the windows' thread only
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Each call feeds the previous stamp, held in last, back in along with the clock reading.
    last = NextMessageStamp(FILETIME_RAW{now.dwLowDateTime, now.dwHighDateTime}, last);
    return last;
}

void OnSend(HWND window, ComposeState& state)
{
    // A send while an attempt is running is ignored. During the relay wait no attempt exists, but
    // SetEditing has disabled the Send button then.
    if (state.attempt || !TakeAddressee(window, state) || !TakeText(window, state))
        return;
    state.stamp = NewMessageStamp();
    SetEditing(window, false);
    if (PeerRoadOpen(state))
        StartPeerRoad(window, state);
    else
        SendThroughServer(window, state);
}

void OnConnectResult(HWND window, ComposeState& state, WPARAM code, LPARAM socket)
{
    // Without an attempt, the connection was given up on, after a timeout or an earlier result,
    // and is handed to DropLateConnection.
    if (!state.attempt)
        PeerAttempt::DropLateConnection(code, socket);
    else
        Settle(window, state, state.attempt->OnConnectResult(code, socket));
}

void OnSocketEvent(HWND window, ComposeState& state, WPARAM socket, LPARAM event)
{
    if (state.attempt)
        Settle(window, state, state.attempt->OnSocketEvent(socket, event));
}

// The addressee took too long to connect or answer: the server road.
void OnTimer(HWND window, ComposeState& state, UINT_PTR timer)
{
    // A peer tick after the attempt has ended is ignored; a server tick always reports silence.
    if (timer == kPeerTimer && state.attempt)
        Settle(window, state, PeerAttempt::Outcome::Unreachable);
    else if (timer == kServerTimer)
        OnServerSilent(window);
}

// The compose window owns what it delivers, and the attempt under way.
class ComposeWindow final : public DialogBase {
public:
    explicit ComposeWindow(const SendRequest& request) : state_(request) {}

private:
    bool onInit() override;

    Reply onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDOK)
            OnSend(window(), state_);
        else if (id == IDCANCEL)
            close();
        return 0;
    }

    bool onTimer(UINT_PTR timer) override
    {
        OnTimer(window(), state_, timer);
        return true;
    }

    void onDestroy() override
    {
        KillTimer(window(), kPeerTimer);
        KillTimer(window(), kServerTimer);
        // Leaving the relay queue here, however the window closes, keeps a later answer for this
        // addressee from being matched to a window that is gone.
        ForgetRelayWaiter(window());
        DW_CloseDlg(window());
    }

    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case DS_MSG_RESULT:
            OnConnectResult(window(), state_, wParam, lParam);
            return 0;
        case DS_MSG_EVENT:
            OnSocketEvent(window(), state_, wParam, lParam);
            return 0;
        case WM_COURIER_RELAY_ANSWER:
            OnRelayAnswer(window(), state_, wParam != 0, reinterpret_cast<const char*>(lParam));
            return 0;
        default:
            return std::nullopt;
        }
    }

    ComposeState state_;
};

bool ComposeWindow::onInit()
{
    HWND window = this->window();
    ComposeState* state = &state_;
    DW_NewDlg(window, this, nullptr, nullptr);
    SendDlgItemMessageA(window, IDE_SEND_TEXT, EM_LIMITTEXT, MESSAGE_MAX_TEXT, 0);
    // Ten characters fit any 32-bit number, up to 4294967295.
    SendDlgItemMessageA(window, IDE_SEND_NUMBER, EM_LIMITTEXT, 10, 0);
    const USER_INFO_STRUCT& user = state->request.user;
    // With no contact only the number box shows; otherwise the number box hides, and the caption
    // and the To line name the contact.
    if (IsUnaddressed(user)) {
        ShowWindow(GetDlgItem(window, IDT_SEND_ADDRESSEE), SW_HIDE);
        SetFocus(GetDlgItem(window, IDE_SEND_NUMBER));
        return false;
    }
    ShowWindow(GetDlgItem(window, IDT_SEND_NUMBER_LABEL), SW_HIDE);
    ShowWindow(GetDlgItem(window, IDE_SEND_NUMBER), SW_HIDE);
    const std::string name = NameOf(user);
    SetDlgItemTextA(window, IDT_SEND_ADDRESSEE,
                    Printf("To: %s (NUV# %lu)", name.c_str(), static_cast<unsigned long>(user.userNumber)).c_str());
    SetWindowTextA(
        window,
        Printf("(NUV) Send Message To: %s (%lu)", name.c_str(), static_cast<unsigned long>(user.userNumber)).c_str());
    SetFocus(GetDlgItem(window, IDE_SEND_TEXT));
    return false;
}

}  // namespace

SendRequest MakeSendRequest(const USER_INFO_STRUCT& user, unsigned short status, unsigned long ownNumber,
                            HWND mainWindow)
{
    return SendRequest{user, status, ownNumber, mainWindow, PORT_PEER, kPeerTimeoutMs, kServerTimeoutMs};
}

bool AnswerRelay(uint32_t addressee, bool accepted, const char* reason)
{
    // The waiter is dequeued before the check, so an answer whose window is gone is used up and
    // reported as false.
    HWND window = TakeRelayWaiter(addressee);
    if (!window || !IsWindow(window))
        return false;
    // SendMessageA runs the handler before returning, so the reason pointer is only read during
    // the call.
    SendMessageA(window, WM_COURIER_RELAY_ANSWER, accepted, reinterpret_cast<LPARAM>(reason));
    return true;
}

HWND OpenSendWindow(const SendRequest& request)
{
    auto dialog = std::make_unique<ComposeWindow>(request);
    HWND window = OpenDialog(IDD_SEND_MESSAGE, kClassName, dialog.get());
    if (window)
        dialog.release();  // the window's now, freed when it is destroyed
    return window;
}
