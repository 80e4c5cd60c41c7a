#include "Wire.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// Records are copied to and from the wire as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire is little-endian");

void FrameReader::Feed(const uint8_t* bytes, size_t count)
{
    if (consumed_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

FrameReader::Result FrameReader::Next(Frame& frame)
{
    size_t held = Held();
    if (held < sizeof(PacketHeader))
        return Result::NeedMore;
    PacketHeader header;
    std::memcpy(&header, buffer_.data() + consumed_, sizeof header);
    if (header.length > PACKET_MAX_PAYLOAD)
        return Result::Oversize;
    if (held < sizeof header + header.length)
        return Result::NeedMore;
    frame.type = header.type;
    frame.length = header.length;
    frame.data = buffer_.data() + consumed_ + sizeof header;
    consumed_ += sizeof header + header.length;
    return Result::Frame;
}

void AppendFrame(std::string& out, uint16_t type, const void* payload, size_t length)
{
    PacketHeader header{type, static_cast<uint16_t>(length)};
    out.append(reinterpret_cast<const char*>(&header), sizeof header);
    if (length > 0)
        out.append(static_cast<const char*>(payload), length);
}

bool IsTerminatedText(const char* field, size_t width)
{
    return std::memchr(field, 0, width) != nullptr;
}

std::string FieldText(const char* field, size_t width)
{
    const void* end = std::memchr(field, 0, width);
    size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
    return std::string(field, length);
}

void SetFieldText(char* field, size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

uint64_t FileTimeNow()
{
    constexpr uint64_t kTicksFrom1601To1970 = 116444736000000000ULL;
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    return kTicksFrom1601To1970 + static_cast<uint64_t>(ticks);
}

FILETIME_RAW ToFileTimeRaw(uint64_t ticks)
{
    return FILETIME_RAW{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

uint32_t ReadU32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
