// The owner of one WinINet handle (a session, a connection or a request), in
// the words of Owned.h. Apart from Owned.h because only what links WinINet
// may include its header.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "Owned.h"

namespace owned_traits {

struct Internet {
    using Handle = HINTERNET;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { InternetCloseHandle(handle); }
};

}  // namespace owned_traits

using OwnedInternet = Owned<owned_traits::Internet>;
