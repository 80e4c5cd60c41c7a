// Owns one connected socket, its receive area and the bytes waiting to go
// out: the server connection and every peer connection. Notifications for
// the socket go to `window` as the result and event messages of the socket
// layer.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>

#include "OwnedSocket.h"
#include "records.h"

class SocketLink {
public:
    // Bytes a peer may leave unread before further messages are refused.
    static const size_t MOST_QUEUED = 256 * 1024;

    SocketLink(HWND window, unsigned short resultMessage, unsigned short eventMessage);
    virtual ~SocketLink();
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    // For a link made before its window exists.
    void attach(HWND window) { window_ = window; }
    void connect(const char* host, int port);
    // One whole message into `out`; false when none is complete yet. Takes
    // what the socket holds in large reads and hands out the messages one
    // by one; calls recv only when no whole message is held.
    bool receive(PACKET_DATA* out);
    // What a read notification needs: one recv of what the socket holds
    // (the socket layer notifies again while bytes are left), after which
    // next() hands out the whole messages. False when the recv gave nothing.
    bool readOnce();
    // One whole message of those already read into `out`; never reads.
    bool next(PACKET_DATA* out) { return takeHeld(out); }
    void reselect(HWND window, unsigned short resultMessage, unsigned short eventMessage);
    // The whole message now, waiting out a full send buffer for a bounded
    // time. For the server connection, on which others write directly too.
    bool send(int type, const void* data, int length);
    // Queues the message behind those still waiting and hands the socket
    // what it takes now; the rest goes out on its writable notices
    // (flush). Never waits. False for a length that cannot be framed, a
    // broken connection, or a peer that has left MOST_QUEUED bytes unread.
    bool post(int type, const void* data, int length);
    // The first message of a peer connection (DS_WPacketE's event block).
    bool postFirst(int type, const void* data, int length, unsigned long extra1, unsigned long extra2);
    // The same for an event block built whole by the caller, whose time
    // takes all 64 bits (postFirst's takes 32). False for a block that is
    // no event block's size.
    bool postBlock(const std::string& block);
    // Hands the socket what it takes of the queue; call on FD_WRITE.
    void flush();
    // While held, posted messages only queue; letting go hands the socket
    // the whole batch at once (fewer, larger sends for a run of messages).
    void hold() { held_back_ = true; }
    void letGo()
    {
        held_back_ = false;
        flush();
    }
    size_t queued() const { return outgoing_.size(); }
    void close();

    bool connected() const { return socket_.valid(); }
    // INVALID_SOCKET when the link has none.
    SOCKET socket() const { return socket_.get(); }
    // Takes the socket over, closing one held before. The records handed
    // between the libraries say "no socket" with 0.
    void setSocket(SOCKET socket)
    {
        socket_.reset(socket != 0 ? socket : INVALID_SOCKET);
        outgoing_.clear();
        broken_ = false;
    }
    // Hands the socket to a new owner, unclosed, with nothing left queued.
    SOCKET release()
    {
        outgoing_.clear();
        broken_ = false;
        return socket_.release();
    }
    HWND window() const { return window_; }

private:
    bool queue(const char* wire, size_t size);
    bool takeHeld(PACKET_DATA* out);

    OwnedSocket socket_;
    HWND window_;
    unsigned short resultMessage_;
    unsigned short eventMessage_;
    // Bytes received and not yet handed out, from inbox_[start_] to
    // inbox_[end_]; room for many messages, and always for a whole one of
    // the largest size.
    static const size_t INBOX_SIZE = 64 * 1024;
    std::string inbox_ = std::string(INBOX_SIZE, '\0');
    size_t start_ = 0;
    size_t end_ = 0;
    bool held_back_ = false;
    std::string outgoing_;
    bool broken_ = false;
};
