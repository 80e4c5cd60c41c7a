// The bookkeeping of the windowed exchange, without windows or sockets: how
// far the sender may run ahead of the receiver's acknowledgements, and when
// the receiver acknowledges.
#pragma once

#include <cstdint>

// Sender: the blocks of the current file sent and acknowledged.
class SendWindow {
public:
    // Bytes of one file in flight at most: enough to fill a path of several
    // megabytes a second with a round trip of 50 ms or more.
    static constexpr uint32_t LIMIT = 1024 * 1024;

    void startFile()
    {
        sent_ = 0;
        acked_ = 0;
        lastSent_ = false;
    }
    bool mayRunAhead() const { return !lastSent_ && sent_ - acked_ < LIMIT; }
    void sentBlock(uint32_t bytes, bool last)
    {
        sent_ += bytes;
        lastSent_ = lastSent_ || last;
    }
    // The receiver's count of the file's bytes written. False for a count
    // that goes back or covers bytes never sent: a peer that lies.
    bool acknowledge(uint32_t written);
    // An empty acknowledgement (a receiver that answers block by block):
    // one more block of those in flight. False when none is in flight.
    bool acknowledgeOneBlock(uint32_t blockSize);
    // The whole file's acknowledgement is only due once its last block went.
    bool mayFinishFile() const { return lastSent_; }
    uint32_t inFlight() const { return sent_ - acked_; }

private:
    uint32_t sent_ = 0;
    uint32_t acked_ = 0;
    bool lastSent_ = false;
};

// Receiver: acknowledge whenever the bytes that arrived together have all
// been written, so that a sender never waits on an acknowledgement that is
// being held back, and within a long run of them every quarter window. One
// acknowledgement per read, not one per block: each costs a send here and a
// read notice on the far side.
class AckPacing {
public:
    static constexpr uint32_t EVERY = SendWindow::LIMIT / 4;

    void startFile() { unacked_ = 0; }
    // True when this block's bytes make an acknowledgement due now.
    bool wrote(uint32_t bytes)
    {
        unacked_ += bytes;
        return unacked_ >= EVERY;
    }
    // True when bytes written still wait for an acknowledgement.
    bool pending() const { return unacked_ > 0; }
    void acked() { unacked_ = 0; }

private:
    uint32_t unacked_ = 0;
};
