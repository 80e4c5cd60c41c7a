// The patcher's one TCP socket. Owns the handle; renew() replaces it with a
// fresh one after a failure, as nothing more is done on a failed connection.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "OwnedSocket.h"

// The box text for a send() that did not go through: an error, or no byte
// taken at all (which would otherwise wait and retry for ever).
inline const char* sendFailureText(int sendResult)
{
    return sendResult == 0 ? "Unable to send data." : "Error on send.";
}

class PatchSocket {
public:
    // Starts Winsock 1.1 when it is not started yet; false with the error box.
    bool create();
    bool renew();
    SOCKET get() const { return socket_.get(); }
    // Blocks up to 10 seconds per piece; false after its error box.
    bool sendAll(const std::vector<uint8_t>& bytes);

    bool outOfDate = false;

private:
    OwnedSocket socket_;
};
