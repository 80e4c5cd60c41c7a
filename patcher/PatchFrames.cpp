/*
 * Builds and splits patch-channel messages: patchFrame puts the 4-byte little-endian header before
 * the payload, and PatchFrameBuffer::next takes whole messages off the front of the area the
 * caller fills through freeArea, freeSpace and added.
 */
#include "PatchFrames.h"

#include <cstring>

namespace {
const size_t kHeaderSize = 4;
}

std::vector<uint8_t> patchFrame(uint16_t type, const void* payload, uint16_t length)
{
    std::vector<uint8_t> bytes(kHeaderSize + length);
    bytes[0] = uint8_t(type);
    bytes[1] = uint8_t(type >> 8);
    bytes[2] = uint8_t(length);
    bytes[3] = uint8_t(length >> 8);
    if (length)
        std::memcpy(bytes.data() + kHeaderSize, payload, length);
    return bytes;
}

bool PatchFrameBuffer::next(PatchFrame& frame)
{
    if (held_ < kHeaderSize)
        return false;
    size_t length = area_[2] | area_[3] << 8;
    // For example, a header announcing 2045 bytes needs 2049, more than the 2048-byte area, so
    // everything held is dropped.
    if (kHeaderSize + length > kPatchAreaSize) {
        held_ = 0;
        return false;
    }
    if (held_ < kHeaderSize + length)
        return false;
    frame.type = uint16_t(area_[0] | area_[1] << 8);
    frame.payload.assign(area_ + kHeaderSize, area_ + kHeaderSize + length);
    held_ -= kHeaderSize + length;
    std::memmove(area_, area_ + kHeaderSize + length, held_);
    return true;
}
