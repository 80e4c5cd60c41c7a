// Byte-level form of the server channel: framing, outgoing frames, checks of
// the fixed-width texts inside records, and the FILETIME clock. No sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records.h"

// One received message; `data` points into the reader and stays valid until
// the reader is next fed or asked for a frame.
struct Frame {
    uint16_t type;
    uint16_t length;
    const uint8_t* data;
};

// Cuts a byte stream into frames. A header that announces more than
// PACKET_MAX_PAYLOAD bytes can never be satisfied: the stream is broken.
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

void AppendFrame(std::string& out, uint16_t type, const void* payload, size_t length);

// True when a NUL lies within the field's width, as every record text must.
bool IsTerminatedText(const char* field, size_t width);

// A terminated field as a string (use after IsTerminatedText).
std::string FieldText(const char* field, size_t width);

// Copies text into a fixed-width field, zero-filled, always terminated.
void SetFieldText(char* field, size_t width, const std::string& text);

// 100 ns ticks since 1601 (UTC), the FILETIME of an event header.
uint64_t FileTimeNow();
FILETIME_RAW ToFileTimeRaw(uint64_t ticks);

uint32_t ReadU32(const uint8_t* bytes);
