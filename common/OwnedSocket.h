// The owner of one Winsock socket, in the words of Owned.h: get, reset,
// release. Apart from Owned.h because Winsock's header must come before
// <windows.h>.
#pragma once

#include <winsock2.h>

#include "Owned.h"

namespace owned_traits {

struct Socket {
    using Handle = SOCKET;
    static Handle none() { return INVALID_SOCKET; }
    static void close(Handle handle) { closesocket(handle); }
};

}  // namespace owned_traits

using OwnedSocket = Owned<owned_traits::Socket>;
