// The Away and N/A message editor: the text sent back to whoever messages
// the user in that state. The main program changes its status only when
// the user pressed Continue.
#include <windows.h>

#include <string>

#include "DataFiles.h"
#include "DialogBase.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "codes.h"
#include "facade.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

enum : int { EDIT_SAVED = 10, EDIT_CANCELLED = 50 };
enum : size_t { AWAY_FILE_SIZE = 250, AWAY_BUFFER_SIZE = 256 };

class AwayDialog final : public DialogBase {
public:
    explicit AwayDialog(unsigned status) : status_(status) {}

private:
    bool onInit() override
    {
        HWND window = this->window();
        DW_Center(window, true);
        SetWindowTextA(window, status_ == STATUS_NA ? "NUV - Set N/A Message" : "NUV - Set Away Message");
        std::string text;
        if (const char* path = AwayTextPath(status_))
            text = ReadFileFront(path, AWAY_FILE_SIZE);
        SetDlgItemTextA(window, IDE_AWAY_TEXT, text.c_str());
        SendDlgItemMessageA(window, IDE_AWAY_TEXT, EM_LIMITTEXT, AWAY_FILE_SIZE, 0);
        return true;
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDB_AWAY_CONTINUE)
            onContinue();
        else if (id == IDCANCEL)
            close(EDIT_CANCELLED);
        return 0;
    }

    // The text ends with at least one zero inside its 250 bytes. A file that
    // cannot be written keeps the old text; the status change goes ahead.
    void onContinue()
    {
        char text[AWAY_BUFFER_SIZE] = {};
        GetDlgItemTextA(window(), IDE_AWAY_TEXT, text, AWAY_FILE_SIZE);
        if (const char* path = AwayTextPath(status_))
            ReplaceFileContents(path, std::string(text, AWAY_FILE_SIZE));
        close(EDIT_SAVED);
    }

    const unsigned status_;
};

}  // namespace

NUV_EXPORT int DU_EditAway(unsigned short status)
{
    AwayDialog dialog(status);
    const INT_PTR result = dialog.runModal(Roster().instance, IDD_AWAY, Roster().mainWindow);
    return result == EDIT_SAVED ? EDIT_SAVED : EDIT_CANCELLED;
}
