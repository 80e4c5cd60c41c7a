/*
 * Supplies the FILETIME clock and a read of 32-bit numbers from raw bytes. FileTimeNow counts 100
 * ns ticks since 1970 and adds the 1601-to-1970 offset. ToFileTimeRaw splits a tick count into its
 * low and high 32-bit halves.
 */
#include "Wire.h"

#include <chrono>
#include <cstring>

// Records are copied to and from the wire as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire is little-endian");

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
    // memcpy reads from any alignment. The static_assert keeps the host byte order equal to the
    // wire's.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
