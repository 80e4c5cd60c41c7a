// Sending: framed messages, the extended first message of a peer connection
// and raw bytes. Sockets selected with WSAAsyncSelect are non-blocking, so a
// full send buffer is waited out, for a bounded time, instead of losing the
// rest of a message.
#include "conduit.h"

#include "frame.h"
#include "nuv_export.h"

namespace {

const int PACKET_WAIT_SECONDS = 10;
const int RAW_WAIT_MAX_SECONDS = 10;

bool IsSocket(SOCKET socket)
{
    return socket != 0 && socket != INVALID_SOCKET;
}

bool WaitWritable(SOCKET socket, int seconds)
{
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket, &writable);
    fd_set failed = writable;
    timeval timeout = {seconds, 0};
    const int ready = select(0, nullptr, &writable, &failed, &timeout);
    if (ready == 0)
        WSASetLastError(WSAETIMEDOUT);
    return ready > 0 && FD_ISSET(socket, &writable);
}

// Bytes sent (all of them), or SOCKET_ERROR.
int SendAll(SOCKET socket, const char* data, int length, int waitSeconds)
{
    if (!IsSocket(socket)) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    int sent = 0;
    while (sent < length) {
        const int n = send(socket, data + sent, length - sent, 0);
        if (n > 0)
            sent += n;
        else if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitWritable(socket, waitSeconds))
            return SOCKET_ERROR;
    }
    return sent;
}

bool SendWire(SOCKET socket, const char* wire, size_t size)
{
    return size > 0 && SendAll(socket, wire, static_cast<int>(size), PACKET_WAIT_SECONDS) != SOCKET_ERROR;
}

}  // namespace

NUV_EXPORT bool DS_WPacket(unsigned socket, int type, const char* data, int length)
{
    char wire[FRAME_HEADER_SIZE + FRAME_MAX_PAYLOAD];
    return SendWire(socket, wire, EncodeFrame(static_cast<uint16_t>(type), data, length, wire));
}

NUV_EXPORT bool DS_WPacketE(unsigned socket, int type, const char* data, int length, unsigned long extra1,
                            unsigned long extra2)
{
    char wire[EVENT_HEADER_SIZE + EVENT_MAX_PAYLOAD];
    return SendWire(socket, wire, EncodeEventBlock(static_cast<uint16_t>(type), data, length, extra1, extra2, wire));
}

NUV_EXPORT int DS_Write(unsigned socket, const char* data, int length, int mode)
{
    if (length < 0 || (length > 0 && !data)) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    const int waitSeconds = mode < 1 ? 1 : (mode > RAW_WAIT_MAX_SECONDS ? RAW_WAIT_MAX_SECONDS : mode);
    return SendAll(socket, data, length, waitSeconds);
}
