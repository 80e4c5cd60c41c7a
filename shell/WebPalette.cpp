/*
 * Turns the bytes after the header into 256 palette entries: ReadWebPalette reads at most 1024 of
 * them and FillPaletteEntries maps them, black where the read fell short.
 */
#include "WebPalette.h"

#include "BinaryFile.h"

void FillPaletteEntries(const unsigned char* data, size_t size, PALETTEENTRY (&entries)[kPaletteColours])
{
    for (int i = 0; i < kPaletteColours; ++i) {
        const size_t at = static_cast<size_t>(i) * 4;
        // An entry needs its blue, green and red bytes: with size 10, entries 0 and 1 are filled,
        // while entry 2 would need 11 bytes and stays black.
        const bool present = at + 3 <= size;
        entries[i].peRed = present ? data[at + 2] : 0;
        entries[i].peGreen = present ? data[at + 1] : 0;
        entries[i].peBlue = present ? data[at] : 0;
        entries[i].peFlags = PC_NOCOLLAPSE;
    }
}

void ReadWebPalette(const char* path, PALETTEENTRY (&entries)[kPaletteColours])
{
    unsigned char data[kWebPaletteEntryBytes] = {};
    DWORD got = 0;
    BinaryFile file;
    if (file.open(path, BinaryFile::Mode::ReadExisting) && file.seek(kWebPaletteHeaderBytes))
        got = file.read(data, sizeof data);
    FillPaletteEntries(data, got, entries);
}
