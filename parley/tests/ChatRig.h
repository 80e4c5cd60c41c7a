// The far side and the hands of parley's chat tests: loopback sockets that
// play the other client (on loopback.h, pumping our windows' messages while
// they wait), ways to find and drive the library's windows, and a count of
// the events parley hands back to the contact list.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>

#include "loopback.h"
#include "records.h"

// Listens where inviters connect: 127.0.0.1, port 2655. Other test runs on
// the machine may hold the port for a while, so binding is retried.
bool ListenForPeers(OwnedSocket& listener);
// Waits a few seconds for a connection, pumping messages meanwhile.
bool AcceptPeer(OwnedSocket& listener, OwnedSocket& accepted);

// Pumps messages while waiting, since the sender may be a window of ours.
std::string ReceivePumping(SOCKET socket, size_t size);
std::string Frame(uint16_t type, const std::string& payload = std::string());
bool SendAll(SOCKET socket, const std::string& bytes);
// The next framed message; false on close, error or timeout.
bool ReceiveFrame(SOCKET socket, uint16_t* type, std::string* payload);
// True once the far end has closed; pumps messages while waiting.
bool WaitForClose(SOCKET socket);

void PumpFor(DWORD ms);

// A top-level window of this thread by class, and title when given.
HWND FindOwnWindow(const char* className, const char* title = nullptr);
int CountOwnWindows(const char* className);
std::string TextOf(HWND window);
// Rich edit text with every line break as "\n".
std::string BoxText(HWND box);
// An information window showing `text`; closes it when found.
bool TakeNotice(const char* text);
void CloseAllNotices();

void PressKey(HWND box, UINT virtualKey);
void HoldCtrl(bool held);
void PutOnClipboard(const std::string& text);

// In the text box `boxId` of an offer's `dialog`, holding `text`: Tab, then
// Ctrl+Enter. False when Tab did not take the focus to the send button
// `buttonId`, or when Ctrl+Enter did not send (the button stays enabled).
bool TabThenCtrlEnter(HWND dialog, int boxId, int buttonId, const char* text);

USER_INFO_STRUCT MakeUser(uint32_t number, const char* nick, const char* address);

// Hands parley a table in roster's place that counts the events released
// through it, from zero again.
void CountReleases();
// How often `event` was released since CountReleases().
int ReleaseCount(void* event);
