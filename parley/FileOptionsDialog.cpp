/*
 * Shows the modal options box. It reads the two transfer settings into its check boxes when it
 * opens and writes them back only on OK.
 */
#include "FileOptionsDialog.h"

#include "ParleyModule.h"
#include "ParleyRes.h"
#include "XferSettings.h"

namespace {

class FileOptionsDialog final : public DialogBase {
    bool onInit() override
    {
        // "SAdd" absent or 0 brings up Add; "SLoad" must be set to load.
        CheckDlgButton(window(), IDX_OPT_ADD, ReadXferInt("SAdd") <= 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window(), IDX_OPT_LOAD, ReadXferInt("SLoad") > 0 ? BST_CHECKED : BST_UNCHECKED);
        return true;
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDOK) {
            // A checked Add stores 0 and an unchecked one stores 1, the reverse of SLoad, where
            // checked stores 1. Cancel leaves both settings as they were.
            WriteXferInt("SAdd", IsDlgButtonChecked(window(), IDX_OPT_ADD) == BST_CHECKED ? 0 : 1);
            WriteXferInt("SLoad", IsDlgButtonChecked(window(), IDX_OPT_LOAD) == BST_CHECKED ? 1 : 0);
        }
        if (id == IDOK || id == IDCANCEL)
            close(id);
        return 0;
    }
};

}  // namespace

void ShowFileOptions(HWND owner)
{
    FileOptionsDialog options;
    options.runModal(ParleyInstance(), IDD_FILE_OPTIONS, owner);
}
