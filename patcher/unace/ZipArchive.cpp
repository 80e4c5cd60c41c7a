// ZIP layout: the end record at the back points to the central directory,
// whose headers point to the local headers in front of each entry's data.
#include "ZipArchive.h"

#include <zlib.h>

#include <new>
#include <stdexcept>

namespace {

// These are the standard ZIP record signatures, compared after a little-endian read. The sizes are
// the fixed parts of the end, central and local records, before their variable-length fields.
const uint32_t kEndSignature = 0x06054b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
const size_t kEndSize = 22;
const size_t kCentralSize = 46;
const size_t kLocalSize = 30;
// The end record's comment length is 16 bits, so the record starts at most this far plus 22 bytes
// from the end.
const size_t kMaxComment = 0xffff;
const uint16_t kEncrypted = 1;
const uint16_t kStored = 0;
const uint16_t kDeflated = 8;
// Deflate codes 258 repeated bytes in two bits at best.
const uint64_t kMaxDeflateRatio = 1032;

uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p)
{
    return u16(p) | uint32_t(u16(p + 2)) << 16;
}

// True when `length` bytes from `offset` lie inside `total`. Offsets come
// from the archive, so `offset + length` could wrap in a 32-bit size_t.
bool fits(size_t offset, size_t length, size_t total)
{
    // Checking length against what remains after offset avoids the sum. With offset 0xfffffff0 and
    // length 0x20, offset + length would wrap to 0x10 and pass.
    return offset <= total && length <= total - offset;
}

bool inflateRaw(const uint8_t* packed, uint32_t packedSize, std::vector<uint8_t>& out)
{
    z_stream stream = {};
    // Negative window bits select raw deflate with no zlib header, the form ZIP entries store.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<uint8_t*>(packed);
    stream.avail_in = packedSize;
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    int result = inflate(&stream, Z_FINISH);
    // One Z_FINISH call fills the presized buffer. Success needs both the stream's end and exactly
    // out.size() bytes, so short or overlong data fails.
    bool whole = result == Z_STREAM_END && stream.total_out == out.size();
    inflateEnd(&stream);
    return whole;
}

}  // namespace

bool ZipArchive::load(std::vector<uint8_t> bytes)
{
    bytes_ = std::move(bytes);
    entries_.clear();
    if (bytes_.size() < kEndSize)
        return false;
    size_t lowest = bytes_.size() - kEndSize > kMaxComment ? bytes_.size() - kEndSize - kMaxComment : 0;
    // Scans backwards from the last place a 22-byte record fits, down to and including lowest.
    for (size_t at = bytes_.size() - kEndSize + 1; at-- > lowest;) {
        const uint8_t* end = &bytes_[at];
        // A match counts only when its comment length at offset 20 reaches exactly the file's end,
        // so signature bytes inside a comment are passed over; a 100-byte file with no comment
        // matches at 78. Offset 16 gives where the directory starts and offset 10 its entry count.
        if (u32(end) == kEndSignature && at + kEndSize + u16(end + 20) == bytes_.size())
            return readDirectory(u32(end + 16), u16(end + 10));
    }
    return false;
}

bool ZipArchive::readDirectory(size_t offset, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!fits(offset, kCentralSize, bytes_.size()))
            return false;
        const uint8_t* header = &bytes_[offset];
        if (u32(header) != kCentralSignature)
            return false;
        size_t nameLength = u16(header + 28);
        // The name, extra-field and comment lengths at offsets 28, 30 and 32 follow the 46 fixed
        // bytes, and the next header starts right after them.
        size_t recordSize = kCentralSize + nameLength + u16(header + 30) + u16(header + 32);
        if (!fits(offset, recordSize, bytes_.size()))
            return false;
        ZipEntry entry;
        entry.flags = u16(header + 8);
        entry.method = u16(header + 10);
        entry.dosTime = u32(header + 12);
        entry.crc = u32(header + 16);
        entry.packedSize = u32(header + 20);
        entry.size = u32(header + 24);
        entry.localOffset = u32(header + 42);
        entry.name.assign(reinterpret_cast<const char*>(header + kCentralSize), nameLength);
        entries_.push_back(entry);
        offset += recordSize;
    }
    return true;
}

bool ZipArchive::entryData(const ZipEntry& entry, const uint8_t*& data) const
{
    size_t local = entry.localOffset;
    if (!fits(local, kLocalSize, bytes_.size()) || u32(&bytes_[local]) != kLocalSignature)
        return false;
    // The local header's own name and extra lengths decide where the data starts; they need not
    // match the central header's.
    size_t extra = u16(&bytes_[local + 26]) + u16(&bytes_[local + 28]);
    if (!fits(local, kLocalSize + extra, bytes_.size()))
        return false;
    size_t start = local + kLocalSize + extra;
    if (!fits(start, entry.packedSize, bytes_.size()))
        return false;
    data = bytes_.data() + start;
    return true;
}

ZipStatus ZipArchive::read(const ZipEntry& entry, std::vector<uint8_t>& data) const
{
    // Unsupported entries are refused before any bytes are touched. Further on, deflated data may
    // claim at most 1032 times its packed size, so 10 packed bytes allow 10,320.
    if (entry.flags & kEncrypted || (entry.method != kStored && entry.method != kDeflated))
        return ZipStatus::unsupported;
    const uint8_t* packed = nullptr;
    if (!entryData(entry, packed))
        return ZipStatus::badData;
    // The size is only a claim: room is made for it once the packed bytes
    // could hold it, so a few bytes cannot ask for gigabytes.
    if (entry.method == kStored ? entry.packedSize != entry.size
                                : uint64_t(entry.size) > uint64_t(entry.packedSize) * kMaxDeflateRatio)
        return ZipStatus::badData;
    try {
        data.assign(entry.size, 0);
    } catch (const std::bad_alloc&) {
        return ZipStatus::badData;
    } catch (const std::length_error&) {  // more than a 32-bit process can address
        return ZipStatus::badData;
    }
    if (entry.method == kStored) {
        data.assign(packed, packed + entry.size);
    } else if (!inflateRaw(packed, entry.packedSize, data)) {
        return ZipStatus::badData;
    }
    // Both methods end in the CRC check, so data that inflated cleanly but differs is still
    // refused.
    uLong crc = crc32(0L, data.data(), uInt(data.size()));
    return crc == entry.crc ? ZipStatus::ok : ZipStatus::badData;
}

bool zipNameIsSafe(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Using <= also checks the empty part after a trailing separator. A part is refused only when
    // it is exactly "..", so "a..b" passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}
