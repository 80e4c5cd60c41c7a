// The dialog base with real dialogs: the object reaches its handlers from
// the init message on, modal results come back, and a window-owned object
// is deleted exactly once, after which nothing reaches it.
#include "DialogBase.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Template ids passed to the dialog calls; 999 is used below as an id with no template.
const int IDD_PLAIN = 100;
const int IDD_CLASSED = 101;
const int IDD_PAGE = 102;
const int IDE_TEXT = 1001;
// WM_TEST_INIT is the message that hands a classed dialog its object, as the lParam of SendMessage
// and as the ClassProc template argument; WM_TEST_PROBE is answered only by onMessage.
const UINT WM_TEST_INIT = WM_APP + 7;
const UINT WM_TEST_PROBE = WM_APP + 8;
const char CLASS_NAME[] = "DialogBaseTestClass";

// What happened to the dialogs of one test, in order. Kept outside the
// objects so it outlives them.
struct Journal {
    // Each handler appends one entry and tests compare the whole sequence, so an extra or repeated
    // call shows up.
    std::vector<std::string> events;
    HWND seenWindow = nullptr;
    int deletions = 0;
    size_t count(const std::string& event) const
    {
        size_t n = 0;
        for (const std::string& e : events)
            n += e == event;
        return n;
    }
};

class Probe : public DialogBase {
public:
    explicit Probe(Journal& journal) : journal_(journal) {}
    // Logs "deleted" last, so a sequence ending in it shows that no handler ran after the object
    // went.
    ~Probe() override
    {
        journal_.events.push_back("deleted");
        ++journal_.deletions;
    }
    using DialogBase::close;

    // What onInit does for the test at hand.
    enum class OnInit { Nothing, PostOk, Destroy } initAction = OnInit::Nothing;

private:
    bool onInit() override
    {
        journal_.events.push_back("init");
        journal_.seenWindow = window();
        // PostOk queues IDOK so the modal loop closes the dialog right after init; Destroy tears
        // the window down while the init message is still being handled.
        if (initAction == OnInit::PostOk)
            PostMessageA(window(), WM_COMMAND, IDOK, 0);
        else if (initAction == OnInit::Destroy)
            DestroyWindow(window());
        return true;
    }
    Reply onCommand(WORD id, WORD code, HWND control) override
    {
        if (control != nullptr)
            return std::nullopt;  // the edit box's own focus notices
        journal_.events.push_back("command " + std::to_string(id));
        if (id == IDOK) {
            // 77 is the value runModal is expected to return; IDOK is 1, hence "command 1" in the
            // journals.
            close(77);
            return 1;  // after close: the window (and, modeless, this) is gone
        }
        return std::nullopt;
    }
    Reply onNotify(NMHDR& header) override
    {
        if (static_cast<int>(header.code) < 0)
            return std::nullopt;  // the system's own notices, such as a sheet's
        journal_.events.push_back("notify");
        // Doubles the code so the tests can tell this answer from a default one: 21 gives 42, 4
        // gives 8.
        return static_cast<LRESULT>(header.code) * 2;
    }
    bool onTimer(UINT_PTR id) override
    {
        journal_.events.push_back("timer " + std::to_string(id));
        KillTimer(window(), id);
        return true;
    }
    void onDestroy() override { journal_.events.push_back("destroy"); }
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_TEST_PROBE)
            return std::nullopt;
        journal_.events.push_back("probe");
        // wParam + 1: 9 answers 10, 1 answers 2, 4 answers 5, so a reply of 0 marks a probe that
        // never reached the object.
        return static_cast<LRESULT>(wParam) + 1;
    }

    Journal& journal_;
};

// Dispatches everything queued for this thread without waiting, so posted and timer messages get
// handled.
void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

HINSTANCE Module()
{
    return GetModuleHandleA(nullptr);
}

void RegisterTestClass()
{
    // The static lambda registers the class once per process; every later call only checks the
    // stored atom.
    static const ATOM atom = [] {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DialogBase::ClassProc<WM_TEST_INIT>;
        // DLGWINDOWEXTRA is the window-extra room the dialog manager needs in a class used for
        // dialogs.
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.hInstance = Module();
        windowClass.lpszClassName = CLASS_NAME;
        return RegisterClassExA(&windowClass);
    }();
    ASSERT_NE(atom, 0);
}

// A modeless plain dialog run by `probe`, which the window then owns.
HWND OpenPlain(Probe* probe)
{
    // The static_cast comes first so lParam carries a DialogBase* address, whatever the layout of
    // Probe.
    return CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_PLAIN), nullptr, DialogBase::DialogProc,
                              reinterpret_cast<LPARAM>(static_cast<DialogBase*>(probe)));
}

}  // namespace

TEST(DialogBaseModal, ReturnsTheResultAndLeavesTheObjectToTheCaller)
{
    Journal journal;
    {
        Probe probe(journal);
        probe.initAction = Probe::OnInit::PostOk;
        // Init posts IDOK, the command handler calls close(77), and runModal hands that value
        // back.
        EXPECT_EQ(probe.runModal(Module(), IDD_PLAIN, nullptr), 77);
        EXPECT_EQ(journal.deletions, 0);
        // window() is reset once the dialog is gone, while the journal still holds the handle seen
        // at init, which IsWindow now rejects.
        EXPECT_EQ(probe.window(), nullptr);
        EXPECT_NE(journal.seenWindow, nullptr);
        EXPECT_FALSE(IsWindow(journal.seenWindow));
    }
    // "deleted" comes only from leaving the block above, after "destroy": in modal use the caller
    // owns the object.
    const std::vector<std::string> expected = {"init", "command 1", "destroy", "deleted"};
    EXPECT_EQ(journal.events, expected);
}

TEST(DialogBaseModal, MissingTemplateFailsWithoutTouchingTheObject)
{
    Journal journal;
    Probe probe(journal);
    // 999 has no template, so runModal gives -1 and no handler runs, not even init.
    EXPECT_EQ(probe.runModal(Module(), 999, nullptr), -1);
    EXPECT_TRUE(journal.events.empty());
}

TEST(DialogBaseModeless, HandlersGetTheObjectAndItsWindow)
{
    Journal journal;
    auto* probe = new Probe(journal);
    HWND window = OpenPlain(probe);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(journal.seenWindow, window);
    EXPECT_EQ(probe->window(), window);

    // A result travels back through the dialog manager's DWLP_MSGRESULT.
    NMHDR header = {GetDlgItem(window, IDE_TEXT), IDE_TEXT, 21};
    EXPECT_EQ(SendMessageA(window, WM_NOTIFY, IDE_TEXT, reinterpret_cast<LPARAM>(&header)), 42);
    EXPECT_EQ(SendMessageA(window, WM_TEST_PROBE, 9, 0), 10);
    SetTimer(window, 5, 1, nullptr);
    // The 1 ms timer needs a message loop: each pass waits up to a second for input, then pumps
    // until the handler has logged the tick.
    while (journal.count("timer 5") == 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        Pump();
    }
    // A command no handler takes is left alone.
    SendMessageA(window, WM_COMMAND, 3000, 0);
    EXPECT_EQ(journal.count("command 3000"), 1u);
    EXPECT_EQ(journal.deletions, 0);
    // A modeless object belongs to its window: destroying the window deletes it.
    DestroyWindow(window);
    EXPECT_EQ(journal.deletions, 1);
}

TEST(DialogBaseModeless, CloseBoxDeletesOnceAndNothingReachesTheObjectAfter)
{
    Journal journal;
    HWND window = OpenPlain(new Probe(journal));
    ASSERT_NE(window, nullptr);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(journal.deletions, 1);
    // Sent to a destroyed handle, these reach no one; the unchanged journal below shows the object
    // got neither.
    SendMessageA(window, WM_TEST_PROBE, 0, 0);
    SendMessageA(window, WM_COMMAND, IDOK, 0);
    Pump();
    // The close box went the way of the Cancel button, which no handler took.
    const std::vector<std::string> expected = {"init", "command 2", "destroy", "deleted"};
    EXPECT_EQ(journal.events, expected);
}

TEST(DialogBaseModeless, AHandlerThatDestroysTheWindowStillAnswers)
{
    Journal journal;
    HWND window = OpenPlain(new Probe(journal));
    ASSERT_NE(window, nullptr);
    // IDOK makes onCommand call close while it handles the message; window and object are gone
    // before the handler returns, and "deleted" is still last in the journal.
    SendMessageA(window, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(journal.deletions, 1);
    EXPECT_EQ(journal.events.back(), "deleted");
}

TEST(DialogBaseModeless, ADialogThatClosesFromItsInitIsDeletedOnce)
{
    Journal journal;
    auto* probe = new Probe(journal);
    probe->initAction = Probe::OnInit::Destroy;
    HWND window = OpenPlain(probe);
    // Destroyed during init, the dialog may come back as null or as a dead handle; either way the
    // object is deleted once.
    EXPECT_FALSE(window && IsWindow(window));
    EXPECT_EQ(journal.deletions, 1);
}

TEST(DialogBaseClass, MessagesBeforeTheInitMessageGoToTheDefaultOnly)
{
    RegisterTestClass();
    Journal journal;
    // No dialog procedure and no object: until WM_TEST_INIT arrives, messages get only the class
    // procedure's default handling.
    HWND window = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_CLASSED), nullptr, nullptr, 0);
    ASSERT_NE(window, nullptr);
    // 0 is the default answer; a probe that reached the object would give 2.
    EXPECT_EQ(SendMessageA(window, WM_TEST_PROBE, 1, 0), 0);
    SendMessageA(window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(window));
    auto* probe = new Probe(journal);
    SendMessageA(window, WM_TEST_INIT, 0, reinterpret_cast<LPARAM>(probe));
    EXPECT_EQ(journal.seenWindow, window);
    // A second init message does not replace the object.
    Journal other;
    Probe stranger(other);
    // other stays empty and the probe below still answers 2 from the first object.
    SendMessageA(window, WM_TEST_INIT, 0, reinterpret_cast<LPARAM>(&stranger));
    EXPECT_TRUE(other.events.empty());
    EXPECT_EQ(SendMessageA(window, WM_TEST_PROBE, 1, 0), 2);
    DestroyWindow(window);
    const std::vector<std::string> expected = {"init", "probe", "destroy", "deleted"};
    EXPECT_EQ(journal.events, expected);
}

TEST(DialogBaseClass, HandlerResultsAndCloseReachTheObjectOnce)
{
    RegisterTestClass();
    Journal journal;
    // openClassed returns the window already shown, with the object installed for every handler
    // below.
    HWND window = DialogBase::openClassed<WM_TEST_INIT>(new Probe(journal), Module(), IDD_CLASSED);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    NMHDR header = {window, 0, 4};
    EXPECT_EQ(SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 8);
    // The command handler destroys the window and answers 1: the answer
    // reaches the sender, as a receive loop needs to stop.
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, IDOK, 0), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(journal.deletions, 1);
    SendMessageA(window, WM_CLOSE, 0, 0);
    const std::vector<std::string> expected = {"init", "notify", "command 1", "destroy", "deleted"};
    EXPECT_EQ(journal.events, expected);
}

TEST(DialogBasePage, ThePageObjectComesWithItsSheetRecordAndStaysTheCallers)
{
    Journal journal;
    {
        Probe page(journal);
        PROPSHEETPAGEA record = {};
        record.dwSize = sizeof record;
        record.hInstance = Module();
        record.pszTemplate = MAKEINTRESOURCEA(IDD_PAGE);
        record.pfnDlgProc = DialogBase::PageProc;
        // The page object rides in the page record's lParam, as a DialogBase* for PageProc.
        record.lParam = reinterpret_cast<LPARAM>(static_cast<DialogBase*>(&page));
        PROPSHEETHEADERA header = {};
        header.dwSize = sizeof header;
        // PSH_MODELESS makes PropertySheetA return the sheet window instead of running a modal
        // loop.
        header.dwFlags = PSH_MODELESS | PSH_PROPSHEETPAGE;
        header.hInstance = Module();
        header.pszCaption = "Sheet";
        header.nPages = 1;
        header.ppsp = &record;
        HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&header));
        ASSERT_NE(sheet, nullptr);
        Pump();
        HWND pageWindow = PropSheet_GetCurrentPageHwnd(sheet);
        ASSERT_NE(pageWindow, nullptr);
        EXPECT_EQ(journal.seenWindow, pageWindow);
        EXPECT_EQ(page.window(), pageWindow);
        EXPECT_EQ(SendMessageA(pageWindow, WM_TEST_PROBE, 4, 0), 5);
        // Destroying the sheet takes the page window with it: the object forgets its window but is
        // not deleted, since the caller owns it.
        DestroyWindow(sheet);
        EXPECT_EQ(page.window(), nullptr);
        EXPECT_EQ(journal.deletions, 0);
    }
    const std::vector<std::string> expected = {"init", "probe", "destroy", "deleted"};
    EXPECT_EQ(journal.events, expected);
}

TEST(DialogBaseClass, AMissingTemplateLeavesTheObjectToTheCaller)
{
    RegisterTestClass();
    Journal journal;
    Probe probe(journal);
    // With no template, openClassed returns null and leaves the stack object unused, never
    // deleting it.
    EXPECT_EQ(DialogBase::openClassed<WM_TEST_INIT>(&probe, Module(), 999), nullptr);
    EXPECT_TRUE(journal.events.empty());
}
