// The Quake II game information dialog against a stand-in peer that answers
// the 1345 request with the pieces a test gives, driven from a helper
// thread while roster.dll runs the dialog modally on the test's thread.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "RosterFixture.h"
#include "RosterRes.h"
#include "SampleGame.h"
#include "TestThread.h"

namespace {

// The command id that open() issues on the first row to bring up the game information dialog.
const unsigned short CMD_QUAKE2_INFO = 49;
const uint32_t CONTACT = 42;
// A loopback address of this process's own, so that test runs side by side
// never meet on the peer port.
std::string PeerAddress()
{
    // The last two octets come from the process id: id 0x1234 gives 127.8.18.53. The "| 1" keeps
    // the last octet odd, so it is never 0.
    const DWORD id = GetCurrentProcessId();
    return "127.8." + std::to_string((id >> 8) & 0xFF) + "." + std::to_string((id & 0xFF) | 1);
}
// The caption every DialogDriver in this file waits for.
const char CAPTION[] = "NUV - Quake2 Game Info";

// Accepts one connection on the peer port, checks it asks for game
// information, answers with the pieces (a short pause after each so they
// arrive apart), then closes.
class PeerStandIn {
public:
    explicit PeerStandIn(std::vector<std::string> pieces) : pieces_(std::move(pieces))
    {
        // The listener binds port 2655 at this process's own address. If bind or listen fails,
        // listening_ stays false and no thread starts, which the tests check before going on.
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(2655);
        address.sin_addr.s_addr = inet_addr(PeerAddress().c_str());
        listening_ =
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 1) == 0;
        if (listening_)
            thread_ = TestThread([this] { serve(); });
    }
    // Closing the listener first makes a still-blocked accept fail, so serve returns and the join
    // can finish.
    ~PeerStandIn()
    {
        closesocket(listener_);
        if (thread_.joinable())
            thread_.join();
    }
    PeerStandIn(const PeerStandIn&) = delete;
    PeerStandIn& operator=(const PeerStandIn&) = delete;

    bool listening() const { return listening_; }
    // The request's event code, 0 when none came.
    uint16_t requestType() const { return requestType_; }

private:
    void serve()
    {
        // Only one connection is accepted, so each PeerStandIn answers a single query.
        SOCKET peer = accept(listener_, nullptr, nullptr);
        if (peer == INVALID_SOCKET)
            return;
        char header[16];
        int held = 0;
        // The loop gathers the 16-byte request header across partial reads and stops early when
        // the peer closes or recv fails.
        for (int got = 1; held < 16 && got > 0; held += got)
            got = recv(peer, header + held, 16 - held, 0);
        // The event code is the header's first two bytes in native order; it stays 0 unless all 16
        // bytes arrived.
        if (held >= 16)
            std::memcpy(&requestType_, header, sizeof requestType_);
        for (const std::string& piece : pieces_) {
            send(peer, piece.data(), static_cast<int>(piece.size()), 0);
            // The pause after each piece makes it arrive as a separate read on the dialog's side.
            Sleep(200);
        }
        closesocket(peer);
    }

    std::vector<std::string> pieces_;
    SOCKET listener_;
    bool listening_ = false;
    uint16_t requestType_ = 0;
    TestThread thread_;
};

struct Shown {
    std::string status, server, game, map, address, users;
};

Shown Read(HWND dialog)
{
    return {ControlText(dialog, IDT_GAME_STATUS),  ControlText(dialog, IDE_GAME_SERVER),
            ControlText(dialog, IDE_GAME_NAME),    ControlText(dialog, IDE_GAME_MAP),
            ControlText(dialog, IDE_GAME_ADDRESS), ControlText(dialog, IDE_GAME_USERS)};
}

// Waits until the query is over, as the user would watch the status line.
std::string SettledStatus(HWND dialog)
{
    // The loop polls up to 200 times at 50 ms intervals, about ten seconds, for one of the three
    // final statuses. After that it returns whatever the status line shows.
    for (int tries = 0; tries < 200; ++tries) {
        const std::string status = ControlText(dialog, IDT_GAME_STATUS);
        if (status == "Got Information!" || status == "No information available." || status == "Could not connect!")
            return status;
        Sleep(50);
    }
    return ControlText(dialog, IDT_GAME_STATUS);
}

class GameInfoDialog : public RosterDll {
protected:
    // Loads the contact as playing Quake II at the stand-in's address.
    void loadPlaying()
    {
        // The contact's address is set through DU_IPInfo before DU_Info reports status 600 from
        // that address.
        loadWith({Record(CONTACT, "alpha")});
        in_addr address;
        address.s_addr = inet_addr(PeerAddress().c_str());
        IP_INFO_STRUCT where = {CONTACT, address.s_addr};  // the server's word
        get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo")(&where);
        get<void (*)(unsigned long, in_addr, unsigned short, bool)>("DU_Info")(CONTACT, address, 600, true);
    }
    void open() { commandOnFirstRow(CMD_QUAKE2_INFO); }
};

std::string RecordBytes(const GAME_INFO& game)
{
    return std::string(reinterpret_cast<const char*>(&game), sizeof game);
}

// Only the whole 320 bytes, whether sent at once or split at 100 and 250, fill the fields. No
// answer or 319 bytes leaves them all empty.
TEST_F(GameInfoDialog, ShowsOnlyAWholeAnswer)
{
    const std::string whole = RecordBytes(SampleGame());
    const Shown blank = {"", "", "", "", "", ""};
    const Shown filled = {"Got Information!", "Frag Pit", "baseq2", "q2dm1", "198.18.0.7:27910", "3/16"};
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        Shown shown;
    } cases[] = {
        {"whole", {whole}, filled},
        {"in pieces", {whole.substr(0, 100), whole.substr(100, 150), whole.substr(250)}, filled},
        {"nothing", {}, blank},
        {"short", {whole.substr(0, 319)}, blank},
    };
    for (const auto& c : cases) {
        // Each case loads the library afresh and unloads it at the end, so no stored record
        // carries over into the next case.
        loadPlaying();
        PeerStandIn peer(c.pieces);
        ASSERT_TRUE(peer.listening());
        Shown shown;
        // The driver has to exist before open(), because open() blocks while the dialog is modal
        // and returns only once the action presses Cancel.
        DialogDriver driver(CAPTION, [&](HWND dialog) {
            SettledStatus(dialog);
            shown = Read(dialog);
            Press(dialog, IDCANCEL);
        });
        open();
        EXPECT_TRUE(driver.finish()) << c.name;
        EXPECT_EQ(1345, peer.requestType()) << c.name;
        // Cases with no server name expect "No information available." rather than a status of
        // their own.
        const std::string status = c.shown.server.empty() ? "No information available." : c.shown.status;
        EXPECT_EQ(status, shown.status) << c.name;
        EXPECT_EQ(c.shown.server, shown.server) << c.name;
        EXPECT_EQ(c.shown.game, shown.game) << c.name;
        EXPECT_EQ(c.shown.map, shown.map) << c.name;
        EXPECT_EQ(c.shown.address, shown.address) << c.name;
        EXPECT_EQ(c.shown.users, shown.users) << c.name;
        unload();
    }
}

// The first opening, with a peer, leaves a record behind. The inner scope closes that peer, so the
// second opening can only show the stored record. Join then hands status 600 and the record's
// exact bytes to the window.
TEST_F(GameInfoDialog, StoredGameShowsAtOnceAndJoinLaunchesIt)
{
    loadPlaying();
    {
        PeerStandIn peer({RecordBytes(SampleGame())});
        DialogDriver driver(CAPTION, [&](HWND dialog) {
            SettledStatus(dialog);
            Press(dialog, IDCANCEL);
        });
        open();
        EXPECT_TRUE(driver.finish());
    }
    // No peer now: what shows comes from the stored record.
    Shown shown;
    DialogDriver driver(CAPTION, [&](HWND dialog) {
        // With no query to settle, a fixed wait gives the dialog time to fill in before its fields
        // are read.
        Sleep(300);
        shown = Read(dialog);
        Press(dialog, IDB_GAME_JOIN);
    });
    open();
    EXPECT_TRUE(driver.finish());
    EXPECT_EQ("Ready.", shown.status);
    EXPECT_EQ("Frag Pit", shown.server);
    EXPECT_EQ(600u, window.launchedStatus);
    const GAME_INFO expected = SampleGame();
    EXPECT_EQ(0, std::memcmp(&expected, &window.launchedGame, sizeof expected));
}

// The contact's client moved while the dialog was open: the server's word
// on the new address counts for the next query.
TEST_F(GameInfoDialog, UpdateAsksTheAddressTheContactHasNow)
{
    const DWORD id = GetCurrentProcessId();
    // Nothing listens on this 127.10 address, so the query made on opening is expected to end in
    // "Could not connect!".
    const std::string nowhere = "127.10." + std::to_string((id >> 8) & 0xFF) + "." + std::to_string((id & 0xFF) | 1);
    loadWith({Record(CONTACT, "alpha")});
    IP_INFO_STRUCT before = {CONTACT, inet_addr(nowhere.c_str())};
    get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo")(&before);
    in_addr from;
    from.s_addr = before.address;
    get<void (*)(unsigned long, in_addr, unsigned short, bool)>("DU_Info")(CONTACT, from, 600, true);
    PeerStandIn peer({RecordBytes(SampleGame())});
    ASSERT_TRUE(peer.listening());
    std::string first;
    Shown shown;
    auto moved = get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo");
    DialogDriver driver(CAPTION, [&](HWND dialog) {
        first = SettledStatus(dialog);
        // While the dialog stays open, the contact's address moves to where the peer listens, so
        // only a query that reads the current address can succeed.
        IP_INFO_STRUCT after = {CONTACT, inet_addr(PeerAddress().c_str())};
        moved(&after);
        Press(dialog, IDB_GAME_UPDATE);
        // The loop waits for the status to leave the first result. Without this, SettledStatus
        // would return the old "Could not connect!" at once.
        for (int tries = 0; tries < 200 && ControlText(dialog, IDT_GAME_STATUS) == first; ++tries)
            Sleep(50);
        SettledStatus(dialog);
        shown = Read(dialog);
        Press(dialog, IDCANCEL);
    });
    open();
    EXPECT_TRUE(driver.finish());
    EXPECT_EQ("Could not connect!", first);
    EXPECT_EQ(1345, peer.requestType());
    EXPECT_EQ("Got Information!", shown.status);
    EXPECT_EQ("Frag Pit", shown.server);
}

// With an empty answer there is no game, so Join raises a box captioned "NUV". The action reads
// the box's text, dismisses it with IDOK, waits for it to close, and checks that the dialog is
// still showing. A launchedStatus of 0 means nothing was launched.
TEST_F(GameInfoDialog, JoinWithoutAGameSaysSoAndStaysOpen)
{
    loadPlaying();
    PeerStandIn peer({});
    std::string boxText;
    bool stayedOpen = false;
    DialogDriver driver(CAPTION, [&](HWND dialog) {
        SettledStatus(dialog);
        Press(dialog, IDB_GAME_JOIN);
        HWND box = nullptr;
        for (int tries = 0; tries < 200 && !(box = FindWindowA("#32770", "NUV")); ++tries)
            Sleep(50);
        boxText = ControlText(box, 0xFFFF);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        for (int tries = 0; tries < 200 && FindWindowA("#32770", "NUV"); ++tries)
            Sleep(50);
        stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        Press(dialog, IDCANCEL);
    });
    open();
    EXPECT_TRUE(driver.finish());
    EXPECT_EQ("No game information.", boxText);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(0u, window.launchedStatus);
}

}  // namespace
