// Reads a ZIP archive held in memory: its central directory, and the data of
// one entry, inflated and checked against its CRC. Window-free and file-free,
// so it can be tested on any bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t dosTime = 0;
    uint32_t crc = 0;
    uint32_t packedSize = 0;
    uint32_t size = 0;
    uint32_t localOffset = 0;

    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

enum class ZipStatus { ok, badData, unsupported };

class ZipArchive {
public:
    // False when the bytes hold no readable central directory.
    bool load(std::vector<uint8_t> bytes);
    const std::vector<ZipEntry>& entries() const { return entries_; }
    ZipStatus read(const ZipEntry& entry, std::vector<uint8_t>& data) const;

private:
    bool readDirectory(size_t offset, size_t count);
    bool entryData(const ZipEntry& entry, const uint8_t*& data) const;

    std::vector<uint8_t> bytes_;
    std::vector<ZipEntry> entries_;
};

// True when the name stays inside the destination folder: not empty, no
// leading separator, no drive letter or other colon, no ".." component.
bool zipNameIsSafe(const std::string& name);
