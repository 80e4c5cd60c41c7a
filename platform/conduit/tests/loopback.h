// Plain blocking loopback sockets for the far side of conduit's tests.
#pragma once

#include <winsock2.h>

#include <string>

#include "socket_handle.h"

// Winsock started once for the whole test program.
void StartWinsock();

// A TCP listener on 127.0.0.1 and a free port, written to *port.
void Listen(SocketHandle& listener, u_short* port);
// A blocking TCP connection to 127.0.0.1:port; invalid on failure.
void ConnectTo(SocketHandle& socket, u_short port);
// Accepts one connection, waiting at most a few seconds.
void AcceptOne(SocketHandle& listener, SocketHandle& accepted);
// Reads exactly `size` bytes, or what came before an error, close or timeout.
std::string ReceiveExactly(SOCKET socket, size_t size);
// True when the far end has closed (or reset) the connection; false while
// it stays open with nothing to read. Does not wait.
bool PeerGone(SOCKET socket);
// A UDP socket bound to 127.0.0.1:port (0 for any free port).
void BindUdp(SocketHandle& socket, u_short port);
bool SendUdp(SOCKET socket, const std::string& datagram, u_short port);
// The next datagram, waiting at most a few seconds; empty on timeout.
std::string ReceiveUdp(SOCKET socket);
