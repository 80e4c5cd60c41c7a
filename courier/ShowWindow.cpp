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
    ShowState(const GOT_MSG_INFO_STRUCT& info, void* event)
        : event(event), sender(info.user), senderStatus(info.userStatus),
          ownNumber(info.ownNumber), mainWindow(info.mainWindow),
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
    return Printf("(NUV) %s from %s (%lu)", kind, name.c_str(),
                  static_cast<unsigned long>(state.sender.userNumber));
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
    return message.readable ? ToEditLines(message.text) : "(This message could not be read.)";
}

INT_PTR OnInit(HWND window, ShowState* state)
{
    DW_NewDlg(window, state, nullptr, nullptr);
    std::string name = FieldText(state->sender.nickname, sizeof state->sender.nickname);
    if (name.empty())
        name = std::to_string(state->sender.userNumber);
    SetWindowTextA(window, CaptionOf(*state, name).c_str());
    SetDlgItemTextA(window, IDT_SHOW_FROM,
                    Printf("From: %s (NUV# %lu)", name.c_str(),
                           static_cast<unsigned long>(state->sender.userNumber)).c_str());
    SetDlgItemTextA(window, IDT_SHOW_TIME, Printf("Time: %s", TimeOf(state->message).c_str()).c_str());
    SetDlgItemTextA(window, IDE_SHOW_TEXT, TextOf(state->message).c_str());
    SetFocus(GetDlgItem(window, IDB_SHOW_REPLY));
    return FALSE;
}

void OnCommand(HWND window, const ShowState& state, WORD id)
{
    if (id == IDB_SHOW_REPLY)
        OpenSendWindow(MakeSendRequest(state.sender, state.senderStatus, state.ownNumber,
                                       state.mainWindow));
    else if (id == IDCANCEL)
        DestroyWindow(window);
}

// However the window goes, the event goes with its state.
void OnDestroy(HWND window, ShowState* state)
{
    DW_CloseDlg(window);
    delete state;
}

LRESULT CALLBACK ShowWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInit(window, reinterpret_cast<ShowState*>(lParam));
    ShowState* state = StateOf<ShowState>(window);
    if (!state)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        OnCommand(window, *state, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(window, state);
        break;
    }
    return DefDlgProcA(window, message, wParam, lParam);
}

} // namespace

HWND OpenShowWindow(const GOT_MSG_INFO_STRUCT* info, void* event)
{
    if (!info) {
        PendingEventHandle nothingToShow(event);
        return nullptr;
    }
    auto state = std::make_unique<ShowState>(*info, event);
    HWND window = OpenDialog(IDD_SHOW_MESSAGE, kClassName, ShowWindowProcedure, state.get());
    if (window)
        state.release(); // the window's now, freed when it is destroyed
    return window;
}
