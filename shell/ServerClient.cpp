#include "ServerClient.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "ErrorReporter.h"
#include "MainWindowMessages.h"
#include "Network.h"
#include "OwnedSocket.h"
#include "Program.h"
#include "RelayAnswer.h"
#include "RelayedEvent.h"
#include "SettingsFile.h"
#include "TrayIcon.h"
#include "codes.h"
#include "conduit.h"
#include "enlist.h"
#include "facade.h"
#include "iconpack.h"
#include "roster.h"

namespace {

constexpr UINT kReconnectPeriodMs = 20000;
constexpr UINT kKeepAlivePeriodMs = 60000;
constexpr uint32_t kClientBuild = Network::kBuild;
constexpr int kPasswordField = 12;
constexpr int kPasswordChars = 10;  // read buffer: at most 9 characters

// Hands the record at the start of the packet to `handler` when the packet
// holds a whole one; a copy, as the packet's bytes need not be aligned for it.
template <typename Record>
void HandOnRecord(const PACKET_DATA& packet, void (*handler)(Record*))
{
    if (packet.length < sizeof(Record))
        return;
    Record record;
    std::memcpy(&record, packet.data, sizeof record);
    handler(&record);
}

}  // namespace

// The link posts to the main window the messages its procedure takes for it.
ServerClient::ServerClient(TrayIcon& tray) : tray_(tray), link_(nullptr, WM_NUV_CONNECT_RESULT, WM_NUV_SOCKET_EVENT)
{
    ownNumber_ = Program::settings().readInt("User", "ID");
    if (!Program::settings().read("Server", "1", serverHost_, sizeof serverHost_)) {
        lstrcpynA(serverHost_, Network::kDefaultServerHost, sizeof serverHost_);
        Program::settings().write("Server", "1", serverHost_);
    }
}

ServerClient::~ServerClient()
{
    statusCommand(COMMAND_OFFLINE);
}

void ServerClient::start(HWND mainWindow)
{
    mainWindow_ = mainWindow;
    link_.attach(mainWindow);
    int view = Program::settings().readInt("NUV", "View");
    DU_View(view < 0 ? 0 : view);
    if (!DS_Init(1, 1)) {
        Program::errors().winsockBox("Could not initialize Winsock");
        return;
    }
    int onTop = Program::settings().readInt("Window", "OnTop");
    if (onTop == -1)
        Program::settings().writeInt("Window", "OnTop", 0);
    SetWindowPos(mainWindow_, onTop == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    connect();
    DU_ShowNews();
}

bool ServerClient::connect()
{
    KillTimer(mainWindow_, TIMER_RECONNECT);
    if (status_ >= STATUS_CONNECTING)
        return false;
    status_ = STATUS_CONNECTING;
    showStatus();
    link_.connect(serverHost_, PORT_SERVER);
    return true;
}

SOCKET ServerClient::connectedSocket() const
{
    return status_ >= STATUS_ONLINE && link_.connected() ? link_.socket() : 0;
}

void ServerClient::armReconnect()
{
    KillTimer(mainWindow_, TIMER_RECONNECT);
    reconnect_ = true;
    SetTimer(mainWindow_, TIMER_RECONNECT, kReconnectPeriodMs, nullptr);
}

void ServerClient::disarmReconnect()
{
    KillTimer(mainWindow_, TIMER_RECONNECT);
    reconnect_ = false;
}

void ServerClient::onReconnectTimer()
{
    connect();
}

void ServerClient::onKeepAliveTimer()
{
    link_.send(SERVER_KEEPALIVE, nullptr, 0);
}

void ServerClient::sendNote()
{
    link_.send(SERVER_NOTE, nullptr, 0);
}

void ServerClient::onConnectResult(WPARAM code, LPARAM value)
{
    if (code < 1000) {
        if (reconnect_)
            armReconnect();
        showLost();
    }
    int error = static_cast<int>(value);
    switch (code) {
    case DS_CONNECT_FAILED:
        if (!reconnect_)
            Program::errors().winsockBoxCode(error, "Could not connect to NUV Server. Try again later.");
        break;
    case DS_RESOLVE_FAILED:
        if (!reconnect_)
            Program::errors().winsockBoxCode(error, "Could not resolve DNS.");
        break;
    case DS_NO_SOCKET:
        Program::errors().winsockBoxCode(error, "Could not create a new socket.");
        break;
    case DS_NO_ASYNC:
        Program::errors().winsockBoxCode(error, "Could not start asynchronous socket.");
        break;
    case DS_CONNECTED: {
        KillTimer(mainWindow_, TIMER_RECONNECT);
        OwnedSocket connected(static_cast<SOCKET>(value));
        // Dropped when the user went offline while the connect was under way.
        if (status_ != STATUS_CONNECTING)
            break;
        link_.close();
        link_.setSocket(connected.release());
        uint32_t build = kClientBuild;
        link_.send(SERVER_VERSION, &build, sizeof build);
        break;
    }
    default:
        break;
    }
}

void ServerClient::onSocketEvent(WPARAM socket, LPARAM event)
{
    if (!link_.connected() || socket != link_.socket())
        return;
    unsigned what = WSAGETSELECTEVENT(event);
    unsigned error = WSAGETSELECTERROR(event);
    if (error == 0 && what == FD_READ) {
        // One recv per notice, as on the peer links: the socket layer
        // notices again while bytes are left.
        link_.takeNotice([this](const PACKET_DATA& packet) { return dispatch(packet); });
    } else if (what == FD_CLOSE || error != 0) {
        showLost();
        armReconnect();
    }
}

bool ServerClient::dispatch(const PACKET_DATA& packet)
{
    const unsigned type = packet.type;
    if (type >= SERVER_WIZARD_FIRST && type <= SERVER_WIZARD_LAST) {
        DZ_Message(packet, link_.socket());
        return true;
    }
    switch (type) {
    case SERVER_LOGIN_REFUSED:
        loginRefused();
        break;
    case SERVER_LOGIN_OK:
        loginAccepted();
        break;
    case SERVER_ADDRESS_INFO:
        HandOnRecord(packet, DU_IPInfo);
        break;
    case SERVER_VERSION_OK:
        if (ownNumber_ >= 1)
            sendLogin();
        else
            runRegistration();
        break;
    case SERVER_VERSION_OLD:
        runUpdatePrompt();
        return false;
    case SERVER_TEXT: {
        char text[PACKET_MAX_PAYLOAD + 1];
        std::memcpy(text, packet.data, packet.length);
        text[packet.length] = '\0';
        DW_Info("Message from NUV Server", text, DR_Icon("On"));
        break;
    }
    case SERVER_USER_INFO:
        HandOnRecord(packet, DW_GotInfoRes);
        break;
    case SERVER_EVENT:
        relayedEvent(packet);
        break;
    case SERVER_RELAY_RESULT:
        relayAnswer(packet);
        break;
    default:
        break;
    }
    return true;
}

void ServerClient::sendLogin()
{
    char password[kPasswordChars] = {};
    if (!Program::settings().read("User", "PW", password, sizeof password))
        password[0] = '\0';
    unsigned char login[4 + kPasswordField] = {};
    uint32_t number = static_cast<uint32_t>(ownNumber_);
    std::memcpy(login, &number, 4);
    std::memcpy(login + 4, password, lstrlenA(password));
    link_.send(SERVER_LOGIN, login, sizeof login);
}

void ServerClient::runRegistration()
{
    USER_INFO_STRUCT account = {};
    if (!DZ_Signup(mainWindow_, &account, link_.socket())) {
        statusCommand(COMMAND_OFFLINE);
        return;
    }
    if (account.userNumber == 0)
        return;
    ownNumber_ = static_cast<long>(account.userNumber);
    Program::settings().writeInt("User", "ID", ownNumber_);
    char password[sizeof account.password + 1] = {};
    std::memcpy(password, account.password, sizeof account.password);
    Program::settings().write("User", "PW", password);
    sendLogin();
}

void ServerClient::loginRefused()
{
    statusCommand(COMMAND_OFFLINE);
    int answer = MessageBoxA(GetActiveWindow(),
                             "Your login information could not be verified on the server.\n"
                             "Your account may have been deleted due to inactivity or you may have specified an "
                             "incorrect password.\n\nWould you like to create a new account or try a different NUV# "
                             "and password?",
                             "Login Error", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        ownNumber_ = 0;
        connect();
    }
}

void ServerClient::loginAccepted()
{
    DS_StartPingServer(mainWindow_);
    DS_StartEventServer(mainWindow_);
    DU_StartPingThread();
    DU_RefreshIP(link_.socket());
    applyTarget(STATUS_ONLINE);
    PlaySoundA(".\\sounds\\welcome.wav", nullptr, SND_ASYNC | SND_FILENAME | SND_NOWAIT);
}

bool ServerClient::runUpdatePrompt()
{
    statusCommand(COMMAND_OFFLINE);
    char question[1024];
    wsprintfA(question,
              "You need a new version of '%s'. We are continually improving and adding to this "
              "product.\n\nWould you like to have it automatically updated at this time?\n\nThe "
              "latest version is also always available at (%s).",
              Network::kProductName, Network::kWebAddress);
    if (MessageBoxA(GetActiveWindow(), question, "Out-dated version.", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    ShellExecuteA(mainWindow_, "open", "NUVPatch.exe", nullptr, nullptr, SW_SHOWNORMAL);
    PostQuitMessage(0);
    return true;
}

// The server keeps the message until told it is on disk: DU_NewEvent has
// written it when it returns. A copy of one already there (the contact list
// recognises and drops it) was stored then, and an event that can never be
// stored would otherwise come back at every login, so both are acknowledged
// too.
void ServerClient::relayedEvent(const PACKET_DATA& packet)
{
    const size_t length = std::min<size_t>(packet.length, sizeof packet.data);
    std::string block = UnpackRelayedEvent(packet.data, length);
    if (!block.empty()) {
        in_addr nowhere = {};
        DU_NewEvent(&block[0], static_cast<int>(block.size()), 0, nowhere, true);
    }
    uint32_t name = 0;
    if (RelayedEventName(packet.data, length, name))
        link_.send(SERVER_EVENT_RECEIVED, &name, sizeof name);
}

// Every answer goes to the main window, which hands it to the compose
// window waiting for it.
void ServerClient::relayAnswer(const PACKET_DATA& packet)
{
    RelayAnswer answer = ReadRelayAnswer(packet.data, std::min<size_t>(packet.length, sizeof packet.data));
    if (!answer.readable)
        return;
    auto* posted = new RelayAnswer(std::move(answer));
    if (!PostMessageA(mainWindow_, WM_NUV_RELAY_ANSWER, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

// A lost or failed connection: offline without a word. Peers keep reaching
// the user directly until the user goes offline.
void ServerClient::showLost()
{
    status_ = STATUS_OFFLINE;
    link_.close();
    showStatus();
}

void ServerClient::showStatus()
{
    tray_.showStatus(status_, ownNumber_);
    SendMessageA(mainWindow_, WM_NUV_INVALIDATE_STATUS, 0, 0);
}

// Each stop returns once its part has ended (the ping thread is joined), so
// the contacts are marked offline with nothing left to mark them again.
void ServerClient::goOffline()
{
    DU_StopPingThread();
    DS_StopPingServer();
    DS_StopEventServer();
    DU_Offline();
}

void ServerClient::statusCommand(unsigned command)
{
    unsigned target = command;
    switch (command) {
    case COMMAND_AVAILABLE:
        disarmReconnect();
        // While connecting, Online waits for the server to accept the login.
        if (connect() || status_ < STATUS_ONLINE)
            return;
        target = STATUS_ONLINE;
        break;
    case COMMAND_OFFLINE:
        disarmReconnect();
        goOffline();
        target = STATUS_OFFLINE;
        break;
    case COMMAND_AWAY:
    case COMMAND_NA:
        target = command == COMMAND_AWAY ? STATUS_AWAY : STATUS_NA;
        if (DU_EditAway(static_cast<unsigned short>(target)) != 10)
            return;
        break;
    default:
        break;
    }
    applyTarget(target);
}

void ServerClient::applyTarget(unsigned target)
{
    if (target == status_)
        return;
    if (target > STATUS_ONLINE && status_ < STATUS_ONLINE)
        return;
    // However the game was started (main window or scanner), its end is
    // watched only after it had time to open its window.
    if (IsPlayingStatus(target))
        launchTick_ = GetTickCount();
    status_ = static_cast<unsigned short>(target);
    if (target == STATUS_OFFLINE)
        DU_StatusChange(static_cast<unsigned long>(ownNumber_), false);
    else if (target >= STATUS_ONLINE)
        DU_StatusChange(static_cast<unsigned long>(ownNumber_), true);
    if (target == STATUS_OFFLINE)
        link_.close();
    showStatus();
}
