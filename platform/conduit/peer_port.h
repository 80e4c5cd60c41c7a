// Both of conduit's servers take the peer port on every interface: the event
// listener over TCP, the ping server over UDP.
#pragma once

#include <winsock2.h>

#include "codes.h"

inline bool BindToPeerPort(SOCKET s)
{
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(PORT_PEER);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    return bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}
