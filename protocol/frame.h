// Message framing on the wire, free of any window or socket, for the client
// and nuvd alike: the 4-byte header (u16 type, u16 payload length, both
// little-endian) with its payload, and the 16-byte event header that opens a
// peer connection.
//
// The client's receiver owns an area of FRAME_AREA_SIZE bytes (a PACKET_DATA's worth:
// header and the largest payload), so every legal frame can be held whole.
// A header announcing more than FRAME_MAX_PAYLOAD (2048) bytes marks the
// stream as corrupt: everything held is dropped and parsing starts over with
// the next bytes received. Senders refuse such lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records.h"

enum : int {
    FRAME_HEADER_SIZE = 4,
    FRAME_MAX_PAYLOAD = PACKET_MAX_PAYLOAD,
    FRAME_AREA_SIZE = FRAME_HEADER_SIZE + FRAME_MAX_PAYLOAD,
    EVENT_HEADER_SIZE = 16,
    EVENT_MAX_PAYLOAD = EVENT_MAX_STORED_PAYLOAD,
};

// What the first bytes of a stream say about the frame they begin.
enum class FrameScan { Whole, NeedMore, Oversize };

// Reads the header among `held` bytes: a Whole frame's type and payload length
// go to *type and *length. Oversize when the header announces more than
// FRAME_MAX_PAYLOAD bytes, which no sender may frame.
FrameScan ScanFrame(const char* bytes, size_t held, uint16_t* type, uint16_t* length);

// Adds `got` freshly received bytes to *held and takes one whole frame out of
// `area` into `out`, moving what follows to the front. False when no whole
// frame is held yet, or when the held bytes are corrupt (then *held is 0).
bool ParseFrame(char* area, int* held, unsigned long got, PACKET_DATA* out);

// Writes header and payload into `wire` (room for FRAME_HEADER_SIZE + length);
// returns the bytes written, or 0 when the length cannot be framed.
size_t EncodeFrame(uint16_t type, const char* data, int length, char* wire);

// Appends one framed message to `out` (nuvd's output queues).
void AppendFrame(std::string& out, uint16_t type, const void* payload, size_t length);

// One received message; `data` points into the reader and stays valid until
// the reader is next fed or asked for a frame.
struct Frame {
    uint16_t type;
    uint16_t length;
    const uint8_t* data;
};

// nuvd's receiver: cuts a byte stream into frames in a buffer that grows
// with what is held, and is let go once nothing is held. An Oversize stream
// is broken for good.
class FrameReader {
public:
    enum class Result { Frame, NeedMore, Oversize };

    void Feed(const uint8_t* bytes, size_t count);
    Result Next(Frame& frame);
    size_t Held() const { return buffer_.size() - consumed_; }

private:
    std::vector<uint8_t> buffer_;
    size_t consumed_ = 0;
};

// The first message of a peer connection is the event block itself: a 16-byte
// event header {type, payload length, sender = extra1, time = {extra2, 0}}
// followed by the payload. `wire` needs EVENT_HEADER_SIZE + length bytes;
// returns the bytes written, or 0 when the length is out of range.
size_t EncodeEventBlock(uint16_t type, const char* data, int length, uint32_t extra1, uint32_t extra2, char* wire);

// Collects the first message of a peer connection from reads of any size,
// never asking for a byte beyond the block so that later messages stay in
// the socket for whoever takes it over.
class EventBlockReader {
public:
    enum class State { Reading, Complete, Corrupt };

    // Where the next received bytes go and how many are still wanted.
    char* Tail() { return block_ + held_; }
    int Wanted() const;
    // Accounts for `got` bytes written at Tail().
    State Add(int got);

    const char* Block() const { return block_; }
    int BlockLength() const { return held_; }

private:
    int Expected() const;

    char block_[EVENT_HEADER_SIZE + EVENT_MAX_PAYLOAD] = {};
    int held_ = 0;
    State state_ = State::Reading;
};
