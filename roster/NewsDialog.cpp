// The news shown once at start, until the user asks not to see this news
// again: it is then kept as "news.old" until a new "news.dat" arrives.
#include <windows.h>

#include <string>

#include "DataFiles.h"
#include "DialogBase.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "facade.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

const int NEWS_CLOSED = 10;

class NewsDialog final : public DialogBase {
public:
    explicit NewsDialog(const std::string& news) : news_(news) {}

private:
    bool onInit() override
    {
        HWND window = this->window();
        DW_Center(window, true);
        // News of any length is shown whole.
        SendDlgItemMessageA(window, IDE_NEWS_TEXT, EM_LIMITTEXT, 0, 0);
        SetDlgItemTextA(window, IDE_NEWS_TEXT, news_.c_str());
        SetFocus(GetDlgItem(window, IDCANCEL));
        return false;  // the focus is set
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        if (id != IDCANCEL)
            return std::nullopt;
        if (IsDlgButtonChecked(window(), IDX_NEWS_HIDE) == BST_CHECKED)
            MoveFileExA("news.dat", "news.old", MOVEFILE_REPLACE_EXISTING);
        close(NEWS_CLOSED);
        return 0;
    }

    const std::string& news_;
};

}  // namespace

NUV_EXPORT void DU_ShowNews(void)
{
    std::string news;
    if (!ReadWholeFile("news.dat", &news))
        return;
    NewsDialog dialog(news);
    dialog.runModal(Roster().instance, IDD_NEWS, Roster().mainWindow);
}
