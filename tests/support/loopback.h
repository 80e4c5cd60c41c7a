// The far side of a connection in the Windows tests of conduit, courier and
// parley: plain blocking loopback sockets, and a message pump for the test's
// own windows. Every wait is bounded, so a fault fails the test instead of
// hanging it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <string>

#include "OwnedSocket.h"

const DWORD LOOPBACK_WAIT_MS = 5000;

// Winsock started once for the whole test program.
void StartWinsock();

sockaddr_in LoopbackAddress(u_short port);
// True when something (data or a close) is waiting to be read.
bool Readable(SOCKET socket, long ms);
void SetReceiveTimeout(SOCKET socket, DWORD ms = LOOPBACK_WAIT_MS);

// A TCP listener on 127.0.0.1:port; false when the port cannot be had.
bool ListenOn(OwnedSocket& listener, u_short port);
// A TCP listener on 127.0.0.1 and a free port, written to *port.
void Listen(OwnedSocket& listener, u_short* port);
// A blocking TCP connection to 127.0.0.1:port; invalid on failure.
void ConnectTo(OwnedSocket& socket, u_short port);
// Accepts one connection, waiting at most a few seconds.
void AcceptOne(OwnedSocket& listener, OwnedSocket& accepted);
// Both ends of one loopback connection; false when it could not be made.
bool ConnectedPair(OwnedSocket& ours, OwnedSocket& theirs);

// Reads exactly `size` bytes, or what came before an error, close or timeout.
std::string ReceiveExactly(SOCKET socket, size_t size);
// True when the far end has closed (or reset) the connection; false while
// it stays open with nothing to read. Does not wait.
bool PeerGone(SOCKET socket);

// A UDP socket bound to 127.0.0.1:port (0 for any free port).
void BindUdp(OwnedSocket& socket, u_short port);
bool SendUdp(SOCKET socket, const std::string& datagram, u_short port);
// The next datagram, waiting at most a few seconds; empty on timeout.
std::string ReceiveUdp(SOCKET socket);

// Runs this thread's messages until `done` holds; false if it never did
// within `boundMs`.
bool PumpUntil(const std::function<bool()>& done, DWORD boundMs = 20000);
