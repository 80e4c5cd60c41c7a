// Window-free framing: see frame.h for the rules and the oversize choice.
#include "frame.h"

#include <cstring>

namespace {

uint16_t ReadU16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Little-endian: the bytes 0x34 0x12 read as 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void WriteU16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void WriteU32(char* p, uint32_t v)
{
    // The low half goes first, so the 32-bit value is little-endian as well.
    WriteU16(p, static_cast<uint16_t>(v & 0xFFFF));
    WriteU16(p + 2, static_cast<uint16_t>(v >> 16));
}

} // namespace

bool ParseFrame(char* area, int* held, unsigned long got, PACKET_DATA* out)
{
    if (!area || !held || !out)
        return false;
    // A count outside the area means the caller's bookkeeping is already
    // broken; trusting it would read or move bytes beyond the area.
    if (*held < 0 || got > static_cast<unsigned long>(FRAME_AREA_SIZE - *held)) {
        *held = 0;
        return false;
    }
    *held += static_cast<int>(got);
    // With no whole header yet, the bytes stay held for a later call, which may pass got as 0.
    if (*held < FRAME_HEADER_SIZE)
        return false;
    const int length = ReadU16(area + 2);
    // An oversize length leaves no way to find the next frame, so everything held is dropped.
    if (length > FRAME_MAX_PAYLOAD) {
        *held = 0;
        return false;
    }
    const int frame = FRAME_HEADER_SIZE + length;
    // A partial frame stays held and waits for more bytes.
    if (*held < frame)
        return false;
    out->type = ReadU16(area);
    out->length = static_cast<uint16_t>(length);
    std::memcpy(out->data, area + FRAME_HEADER_SIZE, length);
    // Only one frame is taken per call. The bytes behind it move to the front: with held at header
    // plus length plus 3, three bytes move and held becomes 3. A further call with got 0 takes any
    // frame among them.
    std::memmove(area, area + frame, *held - frame);
    *held -= frame;
    return true;
}

size_t EncodeFrame(uint16_t type, const char* data, int length, char* wire)
{
    // A return of 0 means nothing was framed; wire must have room for the header plus length.
    if (length < 0 || length > FRAME_MAX_PAYLOAD || (length > 0 && !data))
        return 0;
    WriteU16(wire, type);
    WriteU16(wire + 2, static_cast<uint16_t>(length));
    if (length > 0)
        std::memcpy(wire + FRAME_HEADER_SIZE, data, length);
    return FRAME_HEADER_SIZE + length;
}

size_t EncodeEventBlock(uint16_t type, const char* data, int length,
                        uint32_t extra1, uint32_t extra2, char* wire)
{
    if (length < 0 || length > EVENT_MAX_PAYLOAD || (length > 0 && !data))
        return 0;
    WriteU16(wire, type);
    WriteU16(wire + 2, static_cast<uint16_t>(length));
    WriteU32(wire + 4, extra1);
    WriteU32(wire + 8, extra2);
    // The last four header bytes are always written as zero.
    WriteU32(wire + 12, 0);
    if (length > 0)
        std::memcpy(wire + EVENT_HEADER_SIZE, data, length);
    return EVENT_HEADER_SIZE + length;
}

int EventBlockReader::Expected() const
{
    // Until the header is in, only the header is asked for, so a read never runs past the block
    // into what follows it.
    if (held_ < EVENT_HEADER_SIZE)
        return EVENT_HEADER_SIZE;
    // For example, a header whose length field reads 100 makes Expected the header size plus 100,
    // and Wanted then returns what is still missing of that.
    return EVENT_HEADER_SIZE + ReadU16(block_ + 2);
}

int EventBlockReader::Wanted() const
{
    // Once complete or corrupt, nothing more is wanted, so a caller's recv of Wanted() bytes asks
    // for 0.
    return state_ == State::Reading ? Expected() - held_ : 0;
}

EventBlockReader::State EventBlockReader::Add(int got)
{
    if (state_ != State::Reading)
        return state_;
    // A count above Wanted() means bytes were written past the block's end, so the block is given
    // up.
    if (got < 0 || got > Wanted()) {
        state_ = State::Corrupt;
        return state_;
    }
    held_ += got;
    // The payload limit is checked as soon as the header is in, before any payload is awaited.
    if (held_ >= EVENT_HEADER_SIZE && ReadU16(block_ + 2) > EVENT_MAX_PAYLOAD)
        state_ = State::Corrupt;
    else if (held_ == Expected())
        state_ = State::Complete;
    return state_;
}
