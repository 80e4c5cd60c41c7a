/*
 * Shows one received message in a modeless dialog and lets the user reply to its sender.
 * OpenShowWindow copies the sender's record, status, own number and main window out of the
 * caller's info and parses the event block at once, so the caller's record need not outlive the
 * call. The window object then owns the event handle until the window is destroyed. Reply opens a
 * new compose window for the sender, using the sender's status as it was when the message came.
 */
#include "ShowWindow.h"

#include <memory>
#include <string>

#include "CourierDialog.h"
#include "CourierRes.h"
#include "MessageText.h"
#include "MessageWire.h"
#include "CourierRosterHooks.h"
#include "SendWindow.h"
#include "codes.h"

namespace {

const char kClassName[] = "NUVGotMsg";

// Everything the window needs, copied when it opens: the record it came in
// is the caller's, and only the event block outlives the call.
struct ShowState {
    // ReadMessageBlock parses eventData here, inside the constructor, which is why the block only
    // needs to last until OpenShowWindow returns.
    ShowState(const GOT_MSG_INFO_STRUCT& info, void* event)
        : event(event),
          sender(info.user),
          senderStatus(info.userStatus),
          ownNumber(info.ownNumber),
          mainWindow(info.mainWindow),
          message(ReadMessageBlock(info.eventData))
    {
    }

    PendingEventHandle event;
    USER_INFO_STRUCT sender;
    unsigned short senderStatus;
    unsigned long ownNumber;
    HWND mainWindow;
    ReceivedMessage message;
};

std::string CaptionOf(const ShowState& state, const std::string& name)
{
    const char* kind = state.message.type == EVENT_SYSTEM_MESSAGE ? "System Message" : "Message";
    return Printf("(NUV) %s from %s (%lu)", kind, name.c_str(), static_cast<unsigned long>(state.sender.userNumber));
}

std::string TimeOf(const ReceivedMessage& message)
{
    FILETIME time;
    time.dwLowDateTime = message.time.low;
    time.dwHighDateTime = message.time.high;
    char text[DW_FORMAT_FT_SIZE] = "";
    DW_FormatFT(time, text);
    return text;
}

std::string TextOf(const ReceivedMessage& message)
{
    // An unreadable block is still shown, with a fixed notice in place of its text.
    return message.readable ? ToEditLines(message.text) : "(This message could not be read.)";
}

// Owns the copies; the event goes with the window, however it goes.
class ReceivedMessageWindow final : public DialogBase {
public:
    ReceivedMessageWindow(const GOT_MSG_INFO_STRUCT& info, void* event) : state_(info, event) {}

private:
    bool onInit() override
    {
        HWND window = this->window();
        DW_NewDlg(window, this, nullptr, nullptr);
        std::string name = FieldText(state_.sender.nickname, sizeof state_.sender.nickname);
        if (name.empty())
            name = std::to_string(state_.sender.userNumber);
        SetWindowTextA(window, CaptionOf(state_, name).c_str());
        SetDlgItemTextA(
            window, IDT_SHOW_FROM,
            Printf("From: %s (NUV# %lu)", name.c_str(), static_cast<unsigned long>(state_.sender.userNumber)).c_str());
        SetDlgItemTextA(window, IDT_SHOW_TIME, Printf("Time: %s", TimeOf(state_.message).c_str()).c_str());
        SetDlgItemTextA(window, IDE_SHOW_TEXT, TextOf(state_.message).c_str());
        SetFocus(GetDlgItem(window, IDB_SHOW_REPLY));
        return false;
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDB_SHOW_REPLY)
            OpenSendWindow(MakeSendRequest(state_.sender, state_.senderStatus, state_.ownNumber, state_.mainWindow));
        else if (id == IDCANCEL)
            close();
        return 0;
    }

    void onDestroy() override { DW_CloseDlg(window()); }

    ShowState state_;
};

}  // namespace

HWND OpenShowWindow(const GOT_MSG_INFO_STRUCT* info, void* event)
{
    if (!info) {
        // With nothing to show, a temporary handle takes the event and releases it as it goes out
        // of scope.
        PendingEventHandle nothingToShow(event);
        return nullptr;
    }
    auto dialog = std::make_unique<ReceivedMessageWindow>(*info, event);
    HWND window = OpenDialog(IDD_SHOW_MESSAGE, kClassName, dialog.get());
    // If the dialog fails to open, the unique_ptr deletes the window object and, with it, its
    // PendingEventHandle.
    if (window)
        dialog.release();  // the window's now, freed when it is destroyed
    return window;
}
