// The Quake II and Subspace game information dialogs. They differ only in
// their template, the fields they fill and the game they launch; the query
// itself is one: connect to the contact's client on the peer port, send a
// 1345 request, read the 320-byte record it answers with.
#include "GameInfoDialog.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <memory>

#include "CriticalSection.h"
#include "DialogBase.h"
#include "FieldText.h"
#include "GameInfoReply.h"
#include "MainWindowMessages.h"
#include "OwnedSocket.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "roster.h"

namespace {

// The first query runs from a one-shot timer, so it starts once the dialog's message loop is
// running rather than inside onInit; the timer is killed on its first tick.
enum : UINT_PTR { TIMER_FIRST_QUERY = 10 };
enum : INT_PTR { DIALOG_DONE = 10 };

// One row per game: the template to run, the contact status that picks it (KindFor matches on it,
// and OnJoin passes it with the launch message), and the filler that writes a GAME_INFO into that
// template's fields.
struct GameDialogKind {
    int templateId;
    uint16_t status;
    void (*fill)(HWND, const GAME_INFO&);
};

void FillQuake2(HWND window, const GAME_INFO& game)
{
    const GameFields fields = DescribeGame(game);
    SetDlgItemTextA(window, IDE_GAME_SERVER, fields.serverName.c_str());
    SetDlgItemTextA(window, IDE_GAME_NAME, fields.gameName.c_str());
    SetDlgItemTextA(window, IDE_GAME_MAP, fields.mapName.c_str());
    SetDlgItemTextA(window, IDE_GAME_ADDRESS, fields.address.c_str());
    SetDlgItemTextA(window, IDE_GAME_USERS, fields.users.c_str());
}

// The Subspace template has only two fields: the server name goes in the zone field and the game
// name in the player field.
void FillSubspace(HWND window, const GAME_INFO& game)
{
    const GameFields fields = DescribeGame(game);
    SetDlgItemTextA(window, IDE_GAME_ZONE, fields.serverName.c_str());
    SetDlgItemTextA(window, IDE_GAME_PLAYER, fields.gameName.c_str());
}

// KindFor searches this table in order; a status with no row opens no dialog.
const GameDialogKind KINDS[] = {
    {IDD_GAME_QUAKE2, STATUS_QUAKE2, FillQuake2},
    {IDD_GAME_SUBSPACE, STATUS_SUBSPACE, FillSubspace},
};

// One open dialog, run modally on the caller's stack. The contact is looked
// up by number each time: it may be deleted while the dialog runs.
struct GameQuery final : DialogBase {
    GameQuery(const GameDialogKind& kind, uint32_t number, const USER_INFO_STRUCT& info)
        : kind(kind), number(number), info(info)
    {
    }

    // Refers to a row of the static KINDS table, so it outlives the dialog.
    const GameDialogKind& kind;
    uint32_t number;
    USER_INFO_STRUCT info;
    // Holds the connection only while a query is in flight; it is reset when a query ends or
    // fails, when a new query starts, and on destroy.
    OwnedSocket socket;
    // Replaced by a fresh reply for each query; it is null until the first StartQuery, and
    // OnSocketEvent ignores events until then.
    std::unique_ptr<GameInfoReply> reply;

private:
    bool onInit() override;
    Reply onCommand(WORD id, WORD code, HWND control) override;
    bool onTimer(UINT_PTR id) override;
    void onDestroy() override;
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

void SetStatus(HWND window, const char* text)
{
    SetDlgItemTextA(window, IDT_GAME_STATUS, text);
}

void EnableUpdate(HWND window, bool enable)
{
    EnableWindow(GetDlgItem(window, IDB_GAME_UPDATE), enable);
}

// A copy of the contact's stored game, if any.
bool StoredGame(uint32_t number, GAME_INFO* out)
{
    // The record is copied under the lock, so it cannot be freed by another thread while it is
    // read.
    CriticalSectionGuard guard(Roster().lock);
    const Contact* contact = Roster().table.find(number);
    if (!contact || !contact->gameInfo)
        return false;
    *out = *contact->gameInfo;
    return true;
}

// Where the server last said the contact is: it may have moved since the
// dialog opened. 0 once the contact is gone.
uint32_t CurrentAddress(uint32_t number)
{
    CriticalSectionGuard guard(Roster().lock);
    const Contact* contact = Roster().table.find(number);
    return contact ? contact->info.address : 0;
}

void StartQuery(HWND window, GameQuery& query)
{
    // Dropping the old connection first means late events from it no longer match query.socket and
    // are ignored.
    query.socket.reset();
    query.reply = std::make_unique<GameInfoReply>();
    EnableUpdate(window, false);
    in_addr address;
    address.s_addr = CurrentAddress(query.number);
    // An address of 0 (the contact is gone) is reported as a failed connect without trying.
    if (address.s_addr == 0) {
        SetStatus(window, "Could not connect!");
        EnableUpdate(window, true);
        return;
    }
    // The connect completes later: DS_MSG_RESULT then DS_MSG_EVENT arrive at this window and
    // onMessage routes them. Update stays disabled until one of them ends the query.
    DS_Connect(window, DS_MSG_RESULT, DS_MSG_EVENT, inet_ntoa(address), PORT_PEER);
    SetStatus(window, "Connecting to user...");
}

// The picture keeps its own size in pixels, whatever the dialog units
// come to on this system: centre it across the dialog.
void CentreArt(HWND window)
{
    HWND art = GetDlgItem(window, IDC_GAME_ART);
    RECT client, place;
    GetClientRect(window, &client);
    GetWindowRect(art, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    // Centred horizontally; the top is kept. For example, a client area 300 wide and art 128 wide
    // give x = (300 - 128) / 2 = 86. MapWindowPoints turns the rect's two screen points into
    // dialog client coordinates first.
    SetWindowPos(art, nullptr, (client.right - (place.right - place.left)) / 2, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnConnectResult(HWND window, GameQuery& query, WPARAM result, LPARAM socket)
{
    // A result below 1000 is taken as a failed connect, and the socket in lParam is not kept.
    if (result < 1000) {
        SetStatus(window, "Could not connect!");
        EnableUpdate(window, true);
        return;
    }
    // From here query.socket owns the connection and closes it on reset.
    query.socket.reset(static_cast<SOCKET>(socket));
    SetStatus(window, "Sending Request...");
    DS_WPacketE(query.socket.get(), PEER_GAME_INFO_REQUEST, nullptr, 0, 0, 0);
}

void StoreGame(uint32_t number, const GAME_INFO& game)
{
    // The copy is made before the lock is taken; if the contact was deleted meanwhile, the copy is
    // simply dropped.
    auto copy = std::make_unique<GAME_INFO>(game);
    CriticalSectionGuard guard(Roster().lock);
    if (Contact* contact = Roster().table.find(number))
        contact->gameInfo = std::move(copy);
}

// Reads what is there; a close notification may still have bytes before it.
GameInfoReply::Outcome ReadReply(GameQuery& query)
{
    GameInfoReply& reply = *query.reply;
    GameInfoReply::Outcome outcome;
    int got;
    // Keeps reading while the reply still waits and recv returned bytes; a return of 0 or an error
    // ends the loop, leaving the outcome that received gave.
    do {
        got = recv(query.socket.get(), reply.space(), static_cast<int>(reply.room()), 0);
        outcome = reply.received(got);
    } while (outcome == GameInfoReply::Outcome::Waiting && got > 0);
    return outcome;
}

void OnSocketEvent(HWND window, GameQuery& query, WPARAM socket, LPARAM news)
{
    // Filters out events for the sockets of earlier queries and any event that comes before the
    // first query.
    if (static_cast<SOCKET>(socket) != query.socket.get() || !query.reply)
        return;
    if (WSAGETSELECTERROR(news)) {
        MessageBoxA(window, "There was a winsock error", "NUV", MB_OK);
        query.socket.reset();
        EnableUpdate(window, true);
        return;
    }
    const unsigned event = WSAGETSELECTEVENT(news);
    // Only read and close notices can carry the answer; any other notice leaves the query running.
    if (event != DS_EVENT_READ && event != DS_EVENT_CLOSE)
        return;
    switch (ReadReply(query)) {
    case GameInfoReply::Outcome::Waiting:
        return;
    case GameInfoReply::Outcome::Complete:
        // Stored on the contact so that Join, and the next opening of the dialog, use it without
        // asking again.
        StoreGame(query.number, query.reply->record());
        query.kind.fill(window, query.reply->record());
        SetStatus(window, "Got Information!");
        break;
    case GameInfoReply::Outcome::Nothing:
        SetStatus(window, "No information available.");
        break;
    }
    // After a complete record or a "nothing" answer, the query is over: Update comes back and the
    // connection is closed.
    EnableUpdate(window, true);
    query.socket.reset();
}

void OnJoin(HWND window, const GameQuery& query)
{
    GAME_INFO game;
    // Join uses the game stored on the contact, not the text on screen; a contact deleted or never
    // answered gives the box instead.
    if (!StoredGame(query.number, &game)) {
        MessageBoxA(window, "No game information.", "NUV", MB_OK);
        return;
    }
    DU_GameInfo(&game, 0);
    // SendMessage is synchronous, so the pointer to the local game stays valid while the main
    // window handles it; the status tells it which game to launch.
    SendMessageA(Roster().mainWindow, WM_NUV_LAUNCH_GAME, reinterpret_cast<WPARAM>(&game), query.kind.status);
    EndDialog(window, DIALOG_DONE);
}

bool GameQuery::onInit()
{
    HWND window = this->window();
    CentreArt(window);
    DW_Center(window, true);
    SetStatus(window, "Ready.");
    const std::string nick = FieldText(info.nickname);
    SetDlgItemTextA(window, IDE_GAME_NICK, nick.c_str());
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
    SetDlgItemTextA(window, IDE_GAME_NUMBER, text);
    GAME_INFO stored;
    // A known game is shown at once; otherwise a query is scheduled.
    if (StoredGame(number, &stored))
        kind.fill(window, stored);
    else
        SetTimer(window, TIMER_FIRST_QUERY, 1, nullptr);
    return true;
}

bool GameQuery::onTimer(UINT_PTR id)
{
    if (id == TIMER_FIRST_QUERY) {
        KillTimer(window(), TIMER_FIRST_QUERY);
        StartQuery(window(), *this);
    }
    return true;
}

DialogBase::Reply GameQuery::onCommand(WORD id, WORD, HWND)
{
    switch (id) {
    case IDB_GAME_JOIN:
        OnJoin(window(), *this);
        break;
    case IDB_GAME_UPDATE:
        StartQuery(window(), *this);
        break;
    case IDCANCEL:
        // Closing ends runModal; OpenGameInfoDialog does not look at the value.
        close(DIALOG_DONE);
        break;
    default:
        break;
    }
    return 0;
}

// Closed with the window: nothing reads the answer any more.
void GameQuery::onDestroy()
{
    socket.reset();
}

DialogBase::Reply GameQuery::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The two messages named in DS_Connect are handled here; others return nullopt and are left to
    // DialogBase.
    if (message == DS_MSG_RESULT)
        OnConnectResult(window(), *this, wParam, lParam);
    else if (message == DS_MSG_EVENT)
        OnSocketEvent(window(), *this, wParam, lParam);
    else
        return std::nullopt;
    return 0;
}

const GameDialogKind* KindFor(uint16_t status)
{
    for (const GameDialogKind& kind : KINDS) {
        if (kind.status == status)
            return &kind;
    }
    return nullptr;
}

}  // namespace

void OpenGameInfoDialog(uint32_t number)
{
    USER_INFO_STRUCT info;
    uint16_t status;
    {
        // Info and status are copied in a scope of their own, so the lock is released before the
        // modal dialog starts pumping messages.
        CriticalSectionGuard guard(Roster().lock);
        const Contact* contact = Roster().table.find(number);
        if (!contact)
            return;
        info = contact->info;
        status = contact->status;
    }
    const GameDialogKind* kind = KindFor(status);
    if (!kind)
        return;
    GameQuery query(*kind, number, info);
    // Blocks until the dialog ends; query lives in this frame, and onDestroy closes its socket
    // before it goes.
    query.runModal(Roster().instance, kind->templateId, Roster().mainWindow);
}
