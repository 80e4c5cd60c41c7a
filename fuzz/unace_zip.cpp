// An update archive as the extraction library reads it: the directory, the
// safety of each name, and every entry's data inflated and checked.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZipArchive archive;
    if (!archive.load(std::vector<uint8_t>(data, data + size)))
        return 0;
    for (const ZipEntry& entry : archive.entries()) {
        zipNameIsSafe(entry.name);
        std::vector<uint8_t> unpacked;
        if (archive.read(entry, unpacked) == ZipStatus::ok && unpacked.size() != entry.size)
            std::abort();
    }
    return 0;
}
