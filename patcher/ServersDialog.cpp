/*
 * Shows dialog 102 with the server names read from the list file and reports which control closed
 * it, together with a chosen name. chooseServer builds a ServersDialog, runs it modally, and
 * copies the name out after runModal returns. Every way out passes through finish, which reads the
 * list selection while the dialog still exists.
 */
#include "ServersDialog.h"

#include "DialogBase.h"
#include "PatcherRes.h"
#include "PatchServerList.h"

namespace {

// Adds one list box line for each name that serverListNames yields, in the order it yields them.
void fillList(HWND dialog)
{
    for (const std::string& name : serverListNames(readServerListFile()))
        SendDlgItemMessageA(dialog, IDL_SERVERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// The list of patch servers; whatever ends it, the choice is the selected
// name, or the default host when none is selected.
class ServersDialog final : public DialogBase {
public:
    explicit ServersDialog(const std::string& defaultHost) : defaultHost_(defaultHost) {}

    const std::string& chosenName() const { return chosenName_; }

private:
    bool onInit() override
    {
        fillList(window());
        return true;
    }

    Reply onCommand(WORD id, WORD notification, HWND) override
    {
        // A double-click on a line also ends the dialog, and its result is IDL_SERVERS.
        bool doubleClicked = id == IDL_SERVERS && notification == LBN_DBLCLK;
        if (id == IDB_CONNECT || id == IDCANCEL || doubleClicked)
            finish(doubleClicked ? IDL_SERVERS : id);
        return 0;
    }

    void finish(INT_PTR result)
    {
        HWND dialog = window();
        LRESULT selected = SendDlgItemMessageA(dialog, IDL_SERVERS, LB_GETCURSEL, 0, 0);
        // The default host stands only when no line is selected; any selection replaces it, even
        // with an empty name.
        chosenName_ = defaultHost_;
        if (selected != LB_ERR) {
            char name[256] = "";
            if (SendDlgItemMessageA(dialog, IDL_SERVERS, LB_GETTEXTLEN, selected, 0) < LRESULT(sizeof name))
                SendDlgItemMessageA(dialog, IDL_SERVERS, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(name));
            chosenName_ = name;
        }
        close(result);
    }

    const std::string defaultHost_;
    std::string chosenName_;
};

}  // namespace

INT_PTR chooseServer(HWND owner, const std::string& defaultHost, std::string& chosenName)
{
    ServersDialog dialog(defaultHost);
    INT_PTR result = dialog.runModal(GetModuleHandleA(nullptr), IDD_SERVERS, owner);
    chosenName = dialog.chosenName();
    return result;
}
