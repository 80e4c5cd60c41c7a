/*
 * Frames messages over one socket in both directions. Incoming bytes enter inbox_ through
 * readOnce, and takeHeld cuts whole frames from inbox_[start_, end_) one at a time. Outgoing
 * messages are encoded by post, postFirst or postBlock and appended to outgoing_ by queue; flush
 * drains it right away unless hold() is in force, and again on each FD_WRITE. A send error other
 * than would-block sets broken_ and drops the queue, so later posts fail until setSocket or
 * release resets the flag.
 */
#include "SocketLink.h"

#include <cstring>

#include "conduit.h"
#include "frame.h"

SocketLink::SocketLink(HWND window, unsigned short resultMessage, unsigned short eventMessage)
    : window_(window), resultMessage_(resultMessage), eventMessage_(eventMessage)
{
}

SocketLink::~SocketLink()
{
    close();
}

void SocketLink::close()
{
    if (socket_)
        flush();  // a last try for what waits, such as a decline
    setSocket(INVALID_SOCKET);
    start_ = end_ = 0;
}

void SocketLink::connect(const char* host, int port)
{
    DS_Connect(window_, resultMessage_, eventMessage_, host, port);
}

bool SocketLink::takeHeld(PACKET_DATA* out)
{
    uint16_t type = 0;
    uint16_t length = 0;
    switch (ScanFrame(&inbox_[start_], end_ - start_, &type, &length)) {
    case FrameScan::NeedMore:
        return false;
    case FrameScan::Oversize:
        // No legal message is that long: what is held cannot be trusted.
        start_ = end_ = 0;
        return false;
    case FrameScan::Whole:
        break;
    }
    out->type = type;
    out->length = length;
    std::memcpy(out->data, &inbox_[start_ + FRAME_HEADER_SIZE], length);
    // When start_ meets end_, both return to 0, so the next read gets the whole area without a
    // move.
    start_ += FRAME_HEADER_SIZE + length;
    if (start_ == end_)
        start_ = end_ = 0;
    return true;
}

bool SocketLink::receive(PACKET_DATA* out)
{
    // Messages already held come first, so recv runs only when none is complete.
    if (takeHeld(out))
        return true;
    readOnce();
    return takeHeld(out);
}

bool SocketLink::readOnce()
{
    // A part of a message stays; it moves to the front so that the rest
    // and more fit behind it.
    if (start_ > 0) {
        // For example, start_ 100 and end_ 130 move 30 bytes to offset 0, and end_ becomes 30.
        std::memmove(&inbox_[0], &inbox_[start_], end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    const int got = recv(socket_.get(), &inbox_[end_], static_cast<int>(inbox_.size() - end_), 0);
    // A closed peer (0) and an error both return false and leave the held bytes as they were.
    if (got <= 0)
        return false;
    end_ += static_cast<size_t>(got);
    return true;
}

void SocketLink::reselect(HWND window, unsigned short resultMessage, unsigned short eventMessage)
{
    // A zero argument keeps the current window or message.
    if (window)
        window_ = window;
    if (resultMessage)
        resultMessage_ = resultMessage;
    if (eventMessage)
        eventMessage_ = eventMessage;
    WSAAsyncSelect(socket_.get(), window_, eventMessage_, FD_READ | FD_WRITE | FD_CLOSE);
}

bool SocketLink::send(int type, const void* data, int length)
{
    return DS_WPacket(socket_.get(), type, static_cast<const char*>(data), length);
}

bool SocketLink::post(int type, const void* data, int length)
{
    char wire[FRAME_AREA_SIZE];
    // EncodeFrame returns 0 for a length it cannot frame, and queue refuses a size of 0.
    return queue(wire, EncodeFrame(static_cast<uint16_t>(type), static_cast<const char*>(data), length, wire));
}

bool SocketLink::postFirst(int type, const void* data, int length, unsigned long extra1, unsigned long extra2)
{
    char wire[EVENT_HEADER_SIZE + EVENT_MAX_PAYLOAD];
    return queue(wire, EncodeEventBlock(static_cast<uint16_t>(type), static_cast<const char*>(data), length, extra1,
                                        extra2, wire));
}

bool SocketLink::postBlock(const std::string& block)
{
    // Only the size is checked; the block's header is sent as the caller built it.
    if (block.size() < EVENT_HEADER_SIZE || block.size() > EVENT_HEADER_SIZE + EVENT_MAX_PAYLOAD)
        return false;
    return queue(block.data(), block.size());
}

bool SocketLink::queue(const char* wire, size_t size)
{
    // For example, with 250 KB still queued, an 8 KB message would exceed MOST_QUEUED and is
    // refused whole rather than in part.
    if (size == 0 || !socket_ || broken_ || outgoing_.size() + size > MOST_QUEUED)
        return false;
    outgoing_.append(wire, size);
    if (!held_back_)
        flush();
    // True can still mean bytes are waiting for FD_WRITE; false here means this flush broke the
    // link.
    return !broken_;
}

void SocketLink::flush()
{
    while (!outgoing_.empty() && !broken_ && socket_) {
        const int sent = ::send(socket_.get(), outgoing_.data(), static_cast<int>(outgoing_.size()), 0);
        if (sent > 0) {
            // A partial send removes only the bytes that went out, and the loop offers the rest
            // again.
            outgoing_.erase(0, static_cast<size_t>(sent));
            continue;
        }
        // A full buffer: the socket layer posts FD_WRITE once there is room.
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return;
        // Any other failure ends the link; what was queued can no longer be delivered in order.
        broken_ = true;
        outgoing_.clear();
    }
}
