/*
 * Builds a 24-bit uncompressed bitmap in memory and writes it out as file header, info header,
 * then pixel rows stored bottom-up, each padded to a multiple of four bytes and filled with its
 * one colour.
 */
#include "TestBitmapFile.h"

#include <fstream>

void WriteTestBitmap(const std::string& path, int width, const std::vector<COLORREF>& rows)
{
    const int height = static_cast<int>(rows.size());
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = stride * height;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<unsigned char> pixels(info.biSizeImage);
    for (int y = 0; y < height; ++y) {
        // Stored row 0 is the bottom one, so it takes the last colour of rows.
        const COLORREF colour = rows[height - 1 - y];
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &pixels[y * stride + x * 3];
            // Each pixel is stored blue, green, red.
            pixel[0] = GetBValue(colour);
            pixel[1] = GetGValue(colour);
            pixel[2] = GetRValue(colour);
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(pixels.data()), pixels.size());
}
