// Window-free framing: see frame.h for the rules and the oversize choice.
#include "frame.h"

#include <cstring>

namespace {

// Reads byte by byte through unsigned char, so high bytes are not sign-extended and the host's
// byte order does not matter.
uint16_t ReadU16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void WriteU16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

// Low half first, matching the little-endian order of the 16-bit fields.
void WriteU32(char* p, uint32_t v)
{
    WriteU16(p, static_cast<uint16_t>(v & 0xFFFF));
    WriteU16(p + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

FrameScan ScanFrame(const char* bytes, size_t held, uint16_t* type, uint16_t* length)
{
    if (held < FRAME_HEADER_SIZE)
        return FrameScan::NeedMore;
    const uint16_t announced = ReadU16(bytes + 2);
    // The length is judged before any payload is awaited, so a corrupt header is found after its
    // first four bytes.
    if (announced > FRAME_MAX_PAYLOAD)
        return FrameScan::Oversize;
    // A header announcing 10 needs 14 bytes held; with 9 held the result is NeedMore.
    if (held < static_cast<size_t>(FRAME_HEADER_SIZE) + announced)
        return FrameScan::NeedMore;
    *type = ReadU16(bytes);
    *length = announced;
    return FrameScan::Whole;
}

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
    uint16_t type = 0;
    uint16_t length = 0;
    switch (ScanFrame(area, static_cast<size_t>(*held), &type, &length)) {
    case FrameScan::NeedMore:
        return false;
    // Dropping everything held means the next bytes received are read as a fresh header at the
    // front of the area.
    case FrameScan::Oversize:
        *held = 0;
        return false;
    case FrameScan::Whole:
        break;
    }
    // Only one frame is taken per call; further whole frames already held wait for another call,
    // which may pass got as 0.
    const int frame = FRAME_HEADER_SIZE + length;
    out->type = type;
    out->length = length;
    std::memcpy(out->data, area + FRAME_HEADER_SIZE, length);
    // What follows the frame moves to the front: with 30 bytes held and a 10-byte payload, 16
    // bytes remain at offset 0.
    std::memmove(area, area + frame, *held - frame);
    *held -= frame;
    return true;
}

size_t EncodeFrame(uint16_t type, const char* data, int length, char* wire)
{
    // A null data pointer is accepted only with an empty payload.
    if (length < 0 || length > FRAME_MAX_PAYLOAD || (length > 0 && !data))
        return 0;
    WriteU16(wire, type);
    WriteU16(wire + 2, static_cast<uint16_t>(length));
    if (length > 0)
        std::memcpy(wire + FRAME_HEADER_SIZE, data, length);
    return FRAME_HEADER_SIZE + length;
}

void AppendFrame(std::string& out, uint16_t type, const void* payload, size_t length)
{
    char header[FRAME_HEADER_SIZE];
    WriteU16(header, type);
    WriteU16(header + 2, static_cast<uint16_t>(length));
    out.append(header, sizeof header);
    if (length > 0)
        out.append(static_cast<const char*>(payload), length);
}

void FrameReader::Feed(const uint8_t* bytes, size_t count)
{
    // Bytes of frames already taken are erased here rather than in Next, so Next can hand out
    // pointers into the buffer without moving it.
    if (consumed_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

FrameReader::Result FrameReader::Next(Frame& frame)
{
    const char* start = reinterpret_cast<const char*>(buffer_.data()) + consumed_;
    switch (ScanFrame(start, Held(), &frame.type, &frame.length)) {
    case FrameScan::NeedMore:
        if (Held() == 0) {
            // Every frame is taken: an idle connection holds no buffer.
            std::vector<uint8_t>().swap(buffer_);
            consumed_ = 0;
        }
        return Result::NeedMore;
    // consumed_ is left where it is, so every later call meets the same header and returns
    // Oversize again.
    case FrameScan::Oversize:
        return Result::Oversize;
    case FrameScan::Whole:
        break;
    }
    frame.data = buffer_.data() + consumed_ + FRAME_HEADER_SIZE;
    // The payload stays in buffer_; only the offset moves past it.
    consumed_ += FRAME_HEADER_SIZE + frame.length;
    return Result::Frame;
}

size_t EncodeEventBlock(uint16_t type, const char* data, int length, uint32_t extra1, uint32_t extra2, char* wire)
{
    if (length < 0 || length > EVENT_MAX_PAYLOAD || (length > 0 && !data))
        return 0;
    WriteU16(wire, type);
    WriteU16(wire + 2, static_cast<uint16_t>(length));
    WriteU32(wire + 4, extra1);
    WriteU32(wire + 8, extra2);
    // The high half of the time is written as zero.
    WriteU32(wire + 12, 0);
    if (length > 0)
        std::memcpy(wire + EVENT_HEADER_SIZE, data, length);
    return EVENT_HEADER_SIZE + length;
}

// Until the header is whole only its 16 bytes are asked for; after that, the whole block length
// the header announces.
int EventBlockReader::Expected() const
{
    if (held_ < EVENT_HEADER_SIZE)
        return EVENT_HEADER_SIZE;
    return EVENT_HEADER_SIZE + ReadU16(block_ + 2);
}

int EventBlockReader::Wanted() const
{
    return state_ == State::Reading ? Expected() - held_ : 0;
}

EventBlockReader::State EventBlockReader::Add(int got)
{
    if (state_ != State::Reading)
        return state_;
    // Once Complete or Corrupt the state never changes; a count above Wanted would mean bytes
    // written past the block, so it marks the block corrupt.
    if (got < 0 || got > Wanted()) {
        state_ = State::Corrupt;
        return state_;
    }
    held_ += got;
    // The length is checked as soon as the header is whole, before Wanted asks for payload: an
    // announced 2001 is corrupt, while 2000 makes the reader want 2000 more bytes.
    if (held_ >= EVENT_HEADER_SIZE && ReadU16(block_ + 2) > EVENT_MAX_PAYLOAD)
        state_ = State::Corrupt;
    else if (held_ == Expected())
        state_ = State::Complete;
    return state_;
}
