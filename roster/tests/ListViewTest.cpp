// The contact list as the main program drives it through roster.dll:
// painting into a memory bitmap, the pointer, right clicks, scrolling, the
// view filter, the balloon and the contact menu's commands.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BoxCatcher.h"
#include "RosterFixture.h"
#include "RowLook.h"
#include "TestCanvas.h"

namespace {

// Room for exactly five rows: 20 + 4 * 21 pixels and the 20-pixel margin.
const RECT LIST = {0, 0, 200, 124};
// Must agree with LIST: rows start at 0, 21, 42, 63 and 84, so the fifth ends at 104 and the
// margin brings the height to 124; a sixth row would need 145.
const int ROWS = 5;
// Each row is 20 pixels high with a one-pixel gap below it, so row n spans n * 21 to n * 21 + 20;
// row 2 spans 42 to 62.
const int ROW_PITCH = 21;

// Menu command numbers handed to DU_RCommand once a right click has selected a row.
enum : unsigned short { CMD_DELETE = 23, CMD_ADD_TO_LIST = 25, CMD_SEND_EMAIL = 56 };

// A y ten pixels into the row, well inside its 20-pixel box: row 1 gives 31. With only two
// contacts, row 2 gives 52, which lies below the last row.
int RowMiddle(int row)
{
    return row * ROW_PITCH + 10;
}

// The full width of the list and the row's 20 pixels, leaving out the gap below; row 2 gives {0,
// 42, 200, 62}.
Box RowBox(int row)
{
    return {LIST.left, row * ROW_PITCH, LIST.right, row * ROW_PITCH + 20};
}

// Contacts "c0", "c1", ... with numbers 1, 2, ..., in list order.
std::vector<USER_INFO_STRUCT> Numbered(int count)
{
    std::vector<USER_INFO_STRUCT> records;
    for (int i = 0; i < count; ++i)
        records.push_back(Record(i + 1, ("c" + std::to_string(i)).c_str()));
    return records;
}

// Presses or releases the left button as the user would.
void LeftButton(bool down)
{
    // Zeroed, so the event carries no movement or wheel data and only changes the button's state.
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    // The event enters the system's input stream, so GetAsyncKeyState and the roster code see the
    // button as held until the matching release.
    SendInput(1, &input, sizeof input);
}

// The main program registers the balloon's window class this way at start.
void InitWindowLayer()
{
    // GetModuleHandleA only finds a module that is already in the process; nothing here loads
    // facade.dll.
    HMODULE facade = GetModuleHandleA("facade.dll");
    // A failed ASSERT returns from this function at once, so init is never called through a null
    // pointer.
    ASSERT_NE(facade, nullptr);
    // GetProcAddress yields a FARPROC; casting through void* turns it into the plain function type
    // that DW_Init is called as.
    auto init = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(facade, "DW_Init")));
    ASSERT_NE(init, nullptr);
    init();
}

// Calls roster.dll's exports by name through get, with the signature each is used with, and keeps
// a memory canvas the size of LIST for DU_Paint to draw into.
class ListView : public RosterDll {
protected:
    void TearDown() override
    {
        // Releases the button first, so a test that fails while holding it does not leave it held
        // for the next test.
        LeftButton(false);
        RosterDll::TearDown();
    }

    void paint()
    {
        // Cleared before each paint, so colour counts and painted pixels come from this paint
        // alone.
        canvas.clear();
        get<void (*)(void*, RECT)>("DU_Paint")(canvas.dc(), LIST);
    }
    void hilight(int x, int y) { get<void (*)(int, int, RECT)>("DU_Hilight")(x, y, LIST); }
    bool rightClick() { return get<bool (*)()>("DU_RClick")(); }
    void down() { get<void (*)()>("DU_Down")(); }
    void up() { get<void (*)()>("DU_Up")(); }
    void view(int which) { get<void (*)(int)>("DU_View")(which); }
    bool blink(bool phase)
    {
        // The dll fills these buffers; only its returned bool is kept.
        char icon[100], title[300];
        return get<bool (*)(bool, char*, char*)>("DU_EventIcon")(phase, icon, title);
    }
    // The bounds of what DU_ListStale adds to an empty region; empty for
    // nothing, and then it must say so.
    RECT staleBounds()
    {
        // Starts empty, so whatever the region holds afterwards was added by DU_ListStale.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const bool any = get<bool (*)(RECT, void*)>("DU_ListStale")(LIST, region);
        RECT bounds;
        const int kind = GetRgnBox(region, &bounds);
        DeleteObject(region);
        // GetRgnBox reports NULLREGION for an empty region, so a true return with nothing added,
        // or a false one with something added, fails here.
        EXPECT_EQ(any, kind != NULLREGION);
        return bounds;
    }
    // The window's update region, which must be one rectangle or none.
    RECT updateBounds()
    {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // FALSE leaves the background alone, and reading the update region does not validate it,
        // so later checks still see the same region.
        GetUpdateRgn(window.handle(), region, FALSE);
        RECT bounds;
        // A COMPLEXREGION is more than one rectangle, and its bounding box would cover pixels that
        // were never invalidated.
        EXPECT_NE(GetRgnBox(region, &bounds), COMPLEXREGION);
        DeleteObject(region);
        return bounds;
    }
    void command(unsigned short which) { get<void (*)(unsigned short)>("DU_RCommand")(which); }

    // The balloon's text with the pointer over the row; "" when none shows.
    std::string balloonOverRow(int row)
    {
        // Registers the balloon's window class before the hover that may create the balloon.
        InitWindowLayer();
        hilight(LIST.left + 50, RowMiddle(row));
        HWND balloon = static_cast<HWND>(get<void* (*)()>("DU_Balloon")());
        if (!balloon)
            return "";
        char text[200] = "";
        GetWindowTextA(balloon, text, sizeof text);
        // Destroyed once read, so no balloon outlives the call.
        DestroyWindow(balloon);
        return text;
    }
    std::string nicknameInRow(int row)
    {
        const std::string text = balloonOverRow(row);
        // The balloon text starts with the nickname and a space, so "alpha (NUV#: 3)..." gives
        // "alpha"; with no balloon, find yields npos and the result is "".
        return text.substr(0, text.find(' '));
    }
    // Right-clicks the row and runs a menu command on it.
    void commandOnRow(int row, unsigned short which)
    {
        hilight(LIST.left + 50, RowMiddle(row));
        // If no row lies under the pointer, the ASSERT returns before the command runs.
        ASSERT_TRUE(rightClick());
        command(which);
    }

    // Matches LIST, so every row DU_Paint draws lands on the canvas.
    TestCanvas canvas{LIST.right, LIST.bottom};
};

TEST_F(ListView, OnlineViewKeepsAnOfflineContactWithAPendingMessageUntilItIsShown)
{
    loadWith({Record(1, "alpha"), Record(2, "bravo")});
    // Queues a message from alpha, who stays offline.
    newEvent(Message(1, "still there?"), 0, true);
    // View 1 hides offline contacts that have nothing pending: bravo gets no row while alpha keeps
    // one.
    view(1);
    paint();
    EXPECT_GT(canvas.count(RED, RowBox(0)), 0);  // alpha's offline nickname
    EXPECT_EQ(canvas.painted(RowBox(1)), 0);     // bravo has no row
    EXPECT_EQ(nicknameInRow(0), "alpha");

    // Shows alpha's only message; with nothing left pending, the online view drops alpha and row 0
    // stays blank.
    EXPECT_TRUE(get<bool (*)()>("DU_DoNextEvent")());
    paint();
    EXPECT_EQ(canvas.painted(RowBox(0)), 0);
    EXPECT_EQ(balloonOverRow(0), "");
}

// The row whose last event was just shown is repainted with its status
// icon at once, whether or not other rows go on blinking.
TEST_F(ListView, ShowingTheLastEventRepaintsTheRowsIcon)
{
    // The left 25 pixels of row 0, where the row's icon is drawn.
    const RECT firstIcon = {LIST.left, 0, LIST.left + 25, 20};
    // Runs once with bravo's message also waiting, so blinking goes on for bravo, and once with
    // nothing else waiting.
    for (bool othersWait : {true, false}) {
        loadWith({Record(1, "alpha"), Record(2, "bravo")});
        newEvent(Message(1, "first"), 0, true);
        if (othersWait)
            newEvent(Message(2, "second"), 0, true);
        paint();
        char icon[100], title[300];
        get<bool (*)(bool, char*, char*)>("DU_EventIcon")(true, icon, title);  // the rows show events
        // Clears the update region, so only what the show and the next blink invalidate is
        // counted.
        window.validate();
        EXPECT_TRUE(doNextEvent());                                            // alpha's, the earlier slot
        get<bool (*)(bool, char*, char*)>("DU_EventIcon")(true, icon, title);  // the next blink
        HRGN pending = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(window.handle(), pending, FALSE);
        // RectInRegion is true when any part of the icon lies in the pending region.
        EXPECT_TRUE(RectInRegion(pending, &firstIcon)) << (othersWait ? "others wait" : "none waits");
        DeleteObject(pending);
        // Unloads so the next pass starts from a fresh list and queue.
        unload();
    }
}

// A change to one row repaints only that row's part of the main window, and
// only that row is to be composed again into the main window's kept frame;
// the next paint leaves nothing stale.
TEST_F(ListView, OneRowsChangeRepaintsAndRecomposesOnlyThatRow)
{
    constexpr int row = 2;  // c2, number 3
    const Box box = RowBox(row);
    // The rectangle that DU_ListStale is expected to report for this row, compared after each
    // change.
    const Box reach = RowReach(box);
    // Each case sets a scene, makes one change to row 2 and names the rectangle that change must
    // invalidate: the whole row for the hover changes, only the 25-pixel icon column for a blink.
    const struct {
        const char* change;
        std::function<void()> before;  // sets the scene, then a paint
        std::function<void()> apply;
        RECT invalidated;
    } cases[] = {
        {"hover",
         [] {},
         [this] { hilight(LIST.left + 50, RowMiddle(row)); },
         {box.left, box.top, box.right, box.bottom}},
        {"hover leaves",
         [this] { hilight(LIST.left + 50, RowMiddle(row)); },
         [this] { hilight(LIST.left + 50, LIST.bottom + 50); },
         {box.left, box.top, box.right, box.bottom}},
        {"blink",
         [this] { newEvent(Message(3, "waiting"), 0, true); },
         [this] { EXPECT_TRUE(blink(true)); },
         {LIST.left, box.top, LIST.left + 25, box.bottom}},
    };
    for (const auto& test : cases) {
        loadWith(Numbered(ROWS));
        test.before();
        paint();
        // Right after a paint nothing should be stale, so anything found later comes from the
        // change alone.
        const RECT before = staleBounds();
        EXPECT_TRUE(IsRectEmpty(&before)) << test.change << ": stale with nothing changed";
        // Validated so that updateBounds sees only what apply invalidates.
        window.validate();

        test.apply();
        const RECT invalidated = updateBounds();
        EXPECT_TRUE(EqualRect(&invalidated, &test.invalidated))
            << test.change << ": invalidated " << invalidated.left << "," << invalidated.top << "," << invalidated.right
            << "," << invalidated.bottom;
        const RECT stale = staleBounds();
        const RECT expected = {reach.left, reach.top, reach.right, reach.bottom};
        EXPECT_TRUE(EqualRect(&stale, &expected))
            << test.change << ": stale " << stale.left << "," << stale.top << "," << stale.right << "," << stale.bottom;
        // The paint composes the stale row again, after which nothing may remain stale.
        paint();
        const RECT after = staleBounds();
        EXPECT_TRUE(IsRectEmpty(&after)) << test.change << ": stale after the paint";
        unload();
    }
}

TEST_F(ListView, ShortListDoesNotScrollOrRepaint)
{
    // Three contacts fit in five rows, so there is nothing to scroll in either direction.
    loadWith(Numbered(3));
    paint();
    window.validate();
    down();
    // No pending repaint means down changed nothing visible.
    EXPECT_FALSE(window.repaintPending());
    paint();
    EXPECT_EQ(nicknameInRow(0), "c0");
    window.validate();
    up();
    EXPECT_FALSE(window.repaintPending());
}

TEST_F(ListView, ScrollingStopsWithTheLastContactInTheLastRow)
{
    // Ten contacts in five rows put the largest first row at c5; twelve presses go past it, and
    // the extra press must then change nothing.
    loadWith(Numbered(10));
    paint();
    for (int i = 0; i < 12; ++i)
        down();
    window.validate();
    down();
    EXPECT_FALSE(window.repaintPending());
    paint();
    EXPECT_EQ(nicknameInRow(0), "c5");
    EXPECT_EQ(nicknameInRow(ROWS - 1), "c9");
    window.validate();
    up();
    // up leaves the end, so the list moves back to c4 in row 0 and must repaint.
    EXPECT_TRUE(window.repaintPending());
    paint();
    EXPECT_EQ(nicknameInRow(0), "c4");
}

TEST_F(ListView, DeletingAtTheEndPullsTheListBackAndKeepsTheQueuedMessages)
{
    loadWith(Numbered(10));
    // Queued for number 10, which is c9, the contact about to be deleted.
    const std::string queued = Message(10, "unread");
    newEvent(queued, 0, true);
    paint();
    // Ten presses scroll to the end, so c5 to c9 fill rows 0 to 4.
    for (int i = 0; i < 10; ++i)
        down();
    paint();
    // Deletes c9 from the last row; nine contacts leave c4 as the largest first row.
    commandOnRow(ROWS - 1, CMD_DELETE);

    std::string expected;
    // list.dat must hold the records of c0 to c8, in order and back to back.
    for (const USER_INFO_STRUCT& record : Numbered(9))
        expected += Bytes(record);
    EXPECT_EQ(ReadBytes("list.dat"), expected);
    // Deleting the contact leaves its message file as it was.
    EXPECT_EQ(ReadBytes(MessageFile(10).c_str()), queued);

    paint();
    EXPECT_EQ(nicknameInRow(0), "c4");
    EXPECT_EQ(nicknameInRow(ROWS - 1), "c8");
}

TEST_F(ListView, HeldButtonTurnsTheGlowIntoTheRedHighlightAndBack)
{
    loadWith({Record(1, "alpha")});
    paint();
    // The nickname's part of row 0, to the right of the 25-pixel icon column.
    const Box nickname = {25, 0, 175, 20};

    LeftButton(true);
    // The high bit reports the button as down right now, so the injected press took effect.
    ASSERT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    hilight(50, RowMiddle(0));
    paint();
    // While the button is held, the row's left edge turns red and no yellow glow remains.
    EXPECT_EQ(canvas.at(1, RowMiddle(0)), RED);
    EXPECT_EQ(canvas.count(YELLOW, nickname), 0);

    LeftButton(false);
    // Validated after the release, so the repaint checked next comes from hovering the same spot,
    // with no change of row.
    window.validate();
    hilight(50, RowMiddle(0));
    EXPECT_TRUE(window.repaintPending());
    paint();
    EXPECT_EQ(canvas.at(1, RowMiddle(0)), TestCanvas::BACKGROUND);
    EXPECT_GT(canvas.count(YELLOW, nickname), 0);  // an offline contact glows yellow
}

TEST_F(ListView, PointerRepaintsOnlyWhenARowChanges)
{
    loadWith(Numbered(2));
    paint();
    // Each move and whether it must repaint: entering row 0, moving one pixel within it, entering
    // row 1, leaving the list and moving further below it.
    const struct {
        int y;
        bool repaint;
    } moves[] = {
        {RowMiddle(0), true},     {RowMiddle(0) + 1, false}, {RowMiddle(1), true},
        {LIST.bottom + 50, true}, {LIST.bottom + 60, false},
    };
    for (const auto& move : moves) {
        // Validated before each move, so a pending repaint can only come from that move.
        window.validate();
        hilight(50, move.y);
        EXPECT_EQ(window.repaintPending(), move.repaint) << move.y;
    }
}

TEST_F(ListView, RightClickSelectsOnlyTheRowUnderThePointer)
{
    loadWith(Numbered(2));
    paint();
    hilight(50, RowMiddle(1));
    EXPECT_TRUE(rightClick());
    // A right click on a row makes DU_GetVar(0, 5) return something and isVar(0, 1100) true; a
    // click on no row clears both.
    EXPECT_NE(get<char* (*)(unsigned long, unsigned long)>("DU_GetVar")(0, 5), nullptr);
    EXPECT_TRUE(isVar(0, 1100));

    hilight(50, RowMiddle(2));  // below the last row
    EXPECT_FALSE(rightClick());
    EXPECT_EQ(get<char* (*)(unsigned long, unsigned long)>("DU_GetVar")(0, 5), nullptr);
    EXPECT_FALSE(isVar(0, 1100));
}

TEST_F(ListView, ContactScrolledAwayUnderThePointerIsNotSelectedLater)
{
    loadWith(Numbered(10));
    paint();
    hilight(50, RowMiddle(0));  // over c0
    down();
    // The pointer leaves the list, then up brings c0 back into row 0, where the pointer no longer
    // is.
    hilight(50, LIST.bottom + 50);
    up();
    paint();
    // The right click must not select c0, held over from before the scroll.
    EXPECT_FALSE(rightClick());
}

TEST_F(ListView, BalloonTellsNumberAndLastPing)
{
    // Both are offline, so the nickname order puts alpha, number 3, in row 0.
    loadWith({Record(4, "bravo"), Record(3, "alpha")});
    paint();
    EXPECT_EQ(balloonOverRow(0), "alpha (NUV#: 3)\nLast Ping: N/A (Offline)");
    info(4, 300, true);
    paint();
    // bravo is online now and comes first.
    const std::string text = balloonOverRow(0);
    const std::string front = "bravo (NUV#: 4)\nLast Ping: ";
    ASSERT_EQ(text.substr(0, front.size()), front);
    // The ping time follows the prefix: find_first_not_of lands on the final " MS" only when every
    // character before it is a digit, and the size check makes sure there is at least one digit.
    const std::string ms = text.substr(front.size());
    ASSERT_GT(ms.size(), 3u);
    EXPECT_EQ(ms.substr(ms.size() - 3), " MS");
    EXPECT_EQ(ms.find_first_not_of("0123456789"), ms.size() - 3);
    // Moving off the list takes the balloon away, so DU_Balloon returns null.
    hilight(50, LIST.bottom + 50);
    EXPECT_EQ(get<void* (*)()>("DU_Balloon")(), nullptr);
}

TEST_F(ListView, SendEmailWithoutAUsableAddressSaysSo)
{
    // Tries an empty address and a one-character one; each must give the same single message box.
    for (const char* email : {"", "x"}) {
        USER_INFO_STRUCT record = Record(1, "alpha");
        std::strcpy(record.email, email);
        loadWith({record});
        paint();
        BoxCatcher catcher;
        commandOnRow(0, CMD_SEND_EMAIL);
        // Exactly one box must have come from the command.
        const std::vector<CaughtBox> boxes = catcher.finish();
        ASSERT_EQ(boxes.size(), 1u) << email;
        EXPECT_EQ(boxes[0].title, "NUV");
        EXPECT_EQ(boxes[0].text, "User did not enter a valid email address.\n\n"
                                 "You may want to try to refresh this users information.");
        // Unloaded so the next address starts from a fresh load.
        unload();
    }
}

TEST_F(ListView, AddToListKeepsATemporaryContactInTheFile)
{
    loadWith({Record(1, "alpha")});
    // A message from number 777, who is not in the list, adds a temporary contact named by its
    // number.
    newEvent(Message(777, "hello"), 0, false);
    paint();
    EXPECT_EQ(nicknameInRow(0), "777");  // temporary contacts come first
    commandOnRow(0, CMD_ADD_TO_LIST);
    EXPECT_FALSE(isVar(777, 5));
    // Unloading writes list.dat, which must now hold two records with 777's first: once added, the
    // contact is no longer left out of the file like a temporary one.
    unload();
    const std::string list = ReadBytes("list.dat");
    ASSERT_EQ(list.size(), 2 * sizeof(USER_INFO_STRUCT));
    USER_INFO_STRUCT first;
    std::memcpy(&first, list.data(), sizeof first);
    EXPECT_EQ(first.userNumber, 777u);
    EXPECT_STREQ(first.nickname, "777");
}

}  // namespace
