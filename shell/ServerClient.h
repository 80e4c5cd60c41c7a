// The main program's side of the connection to the central server: own user
// number and status, connect and version check, login or registration,
// dispatch of server messages, reconnect after a loss, status changes.
// Everything runs on the window thread, driven by window messages and timers;
// docs/architecture.md follows one message from the socket to the screen.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "SocketLink.h"
#include "codes.h"
#include "records.h"

class TrayIcon;

class ServerClient {
public:
    enum Command : unsigned {
        COMMAND_AVAILABLE = 9,
        COMMAND_OFFLINE = 10,
        COMMAND_AWAY = 11,
        COMMAND_NA = 12,
    };
    enum Timer : UINT_PTR {
        TIMER_RECONNECT = 40,
        TIMER_KEEPALIVE = 50,
    };

    // Made before the main window exists; start() gives it the window.
    explicit ServerClient(TrayIcon& tray);
    ~ServerClient();
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    void start(HWND mainWindow);
    bool connect();
    void statusCommand(unsigned command);

    void onConnectResult(WPARAM code, LPARAM value);
    void onSocketEvent(WPARAM socket, LPARAM event);
    void onReconnectTimer();
    void onKeepAliveTimer();
    void sendNote();

    unsigned short status() const { return status_; }
    long ownNumber() const { return ownNumber_; }
    // The server socket while logged in, else 0 (as the libraries that ask
    // for it take it).
    SOCKET connectedSocket() const;
    GAME_INFO& ownGame() { return ownGame_; }
    // When the current game status began.
    DWORD launchTick() const { return launchTick_; }

private:
    bool dispatch(const PACKET_DATA& packet);
    void applyTarget(unsigned target);
    void armReconnect();
    void disarmReconnect();
    void sendLogin();
    void runRegistration();
    bool runUpdatePrompt();
    void loginRefused();
    void loginAccepted();
    void relayedEvent(const PACKET_DATA& packet);
    void relayAnswer(const PACKET_DATA& packet);
    void goOffline();
    void showLost();
    // The tray icon and the status box follow status_.
    void showStatus();

    HWND mainWindow_ = nullptr;
    TrayIcon& tray_;
    long ownNumber_;  // 0 or below: no account yet
    char serverHost_[101] = {};
    unsigned short status_ = STATUS_OFFLINE;
    bool reconnect_ = true;
    SocketLink link_;
    DWORD launchTick_ = 0;
    GAME_INFO ownGame_ = {};
};
