// The 256 colours of "web.pal": a 24-byte header, then 256 entries of four
// bytes (blue, green, red, unused). Whatever the file lacks stays black.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr int kPaletteColours = 256;
constexpr DWORD kWebPaletteHeaderBytes = 24;
constexpr DWORD kWebPaletteEntryBytes = 4 * kPaletteColours;

// `data` holds the bytes after the header, `size` of them.
void FillPaletteEntries(const unsigned char* data, size_t size, PALETTEENTRY (&entries)[kPaletteColours]);

// Reads the file; a missing or short file leaves the missing entries black.
void ReadWebPalette(const char* path, PALETTEENTRY (&entries)[kPaletteColours]);
