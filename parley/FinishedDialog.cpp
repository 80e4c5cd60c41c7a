/*
 * Shows the finished-transfer dialog for one save folder. The folder's path is shown, Go To opens
 * it through the shell, and Cancel closes the window.
 */
#include "FinishedDialog.h"

#include <shellapi.h>

#include "ParleyModule.h"
#include "ParleyRes.h"
#include "facade.h"

namespace {

class FinishedDialog final : public DialogBase {
public:
    explicit FinishedDialog(std::string folder) : folder_(std::move(folder)) {}

private:
    bool onInit() override
    {
        DW_Center(window(), true);
        SetFocus(GetDlgItem(window(), IDB_DONE_GOTO));
        DW_NewDlg(window(), this, nullptr, nullptr);
        SetDlgItemTextA(window(), IDT_DONE_FOLDER, folder_.c_str());
        return false;
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        // The "open" verb on a folder path opens it in the shell; the dialog stays open
        // afterwards.
        if (id == IDB_DONE_GOTO)
            ShellExecuteA(window(), "open", folder_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        else if (id == IDCANCEL)
            close();
        return 0;
    }

    void onDestroy() override { DW_CloseDlg(window()); }

    const std::string folder_;
};

}  // namespace

void OpenFinishedDialog(const std::string& saveFolder)
{
    auto* dialog = new FinishedDialog(saveFolder);
    // A failed open leaves the object with the caller, so it is deleted here; on success the
    // window owns it.
    if (!OpenParleyDialog(IDD_FINISHED, dialog))
        delete dialog;
}
