// Messages of the patch channel: a 16-bit type and a 16-bit payload length,
// little-endian, then the payload. The receive area holds 2048 bytes.
// Window-free so that it can be tested on any bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

const size_t kPatchAreaSize = 2048;
const uint32_t kPatcherBuild = 37;

std::vector<uint8_t> patchFrame(uint16_t type, const void* payload, uint16_t length);

struct PatchFrame {
    uint16_t type = 0;
    std::vector<uint8_t> payload;
};

class PatchFrameBuffer {
public:
    uint8_t* freeArea() { return area_ + held_; }
    size_t freeSpace() const { return kPatchAreaSize - held_; }
    void added(size_t count) { held_ += count; }
    // The next whole message, moving what follows to the front. A header
    // announcing more than the area can ever hold empties the area: such a
    // message could never complete and would block every later one.
    bool next(PatchFrame& frame);

private:
    uint8_t area_[kPatchAreaSize];
    size_t held_ = 0;
};
