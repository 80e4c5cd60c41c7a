// One person-to-person chat: owned by its chat window from the init message
// until the window closes.
#pragma once

#include <windows.h>

#include <memory>

#include "SocketLink.h"
#include "records.h"

struct ChatSession {
    USER_INFO_STRUCT peer;
    SOCKET socket = 0;
    std::unique_ptr<SocketLink> link;
    HWND window = nullptr;
    bool sleeping = false;  // this user minimised the window with Ctrl+S

    void Send(int type, const void* data = nullptr, int length = 0) const
    {
        if (link)
            link->post(type, data, length);
    }
};
