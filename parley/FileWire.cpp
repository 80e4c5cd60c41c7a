/*
 * Builds and parses the payloads of the file-transfer messages, with every number written as four
 * bytes, little-endian. An offer holds the total bytes, the file count, the description, a NUL and
 * a four-byte trailer that is either zero or WINDOW_MARK. A start payload holds the two numbers
 * and then a raw find-data block. The parsers check lengths before reading and return false on
 * short input.
 */
#include "FileWire.h"

#include <algorithm>
#include <cstring>

#include "records.h"

namespace {
const size_t OFFER_NUMBERS = 8;
const size_t OFFER_TRAILER = 4;

std::string TextUpToNul(const char* text, size_t room)
{
    // If there is no NUL within room bytes, all room bytes are taken.
    const void* end = std::memchr(text, '\0', room);
    return std::string(text, end ? static_cast<const char*>(end) - text : room);
}

std::string NumberPayload(uint32_t value)
{
    std::string payload(4, '\0');
    for (int i = 0; i < 4; ++i)
        payload[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return payload;
}
}  // namespace

uint32_t ReadLe32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // The top byte is widened to uint32_t before the shift by 24, so a byte of 128 or more does
    // not overflow a signed int.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void WriteLe32(char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string BuildOfferPayload(uint32_t totalBytes, uint32_t fileCount, const std::string& description, bool offerWindow)
{
    std::string payload(OFFER_NUMBERS, '\0');
    WriteLe32(&payload[0], totalBytes);
    WriteLe32(&payload[4], fileCount);
    payload += description;
    // One NUL ends the description and four zero bytes make the trailer. Description "hi" with
    // offerWindow gives 8 + 2 + 5 = 15 bytes, with the NUL at 10 and the mark at 11 to 14.
    payload.append(1 + OFFER_TRAILER, '\0');
    if (offerWindow)
        WriteLe32(&payload[payload.size() - OFFER_TRAILER], WINDOW_MARK);
    return payload;
}

bool OfferAsksWindow(const char* block, size_t blockSize)
{
    if (blockSize < sizeof(EventHeader))
        return false;
    EventHeader header;
    std::memcpy(&header, block, sizeof header);
    // header.length must fit in the block after the header and must hold at least 13 bytes: the
    // two numbers, a NUL and the trailer.
    if (header.length > blockSize - sizeof header || header.length < OFFER_NUMBERS + 1 + OFFER_TRAILER)
        return false;
    const char* trailer = block + sizeof header + header.length - OFFER_TRAILER;
    // The description must end just before the trailer, or the bytes are text.
    return trailer[-1] == '\0' && ReadLe32(trailer) == WINDOW_MARK;
}

std::string BuildWindowAccept()
{
    return NumberPayload(WINDOW_MARK);
}

bool AcceptTakesWindow(const char* payload, size_t length)
{
    // Only an exact four-byte payload holding WINDOW_MARK counts.
    return length == 4 && ReadLe32(payload) == WINDOW_MARK;
}

std::string BuildBlockAck(uint32_t fileBytesWritten)
{
    return NumberPayload(fileBytesWritten);
}

bool ParseBlockAck(const char* payload, size_t length, uint32_t* fileBytesWritten)
{
    if (length != 4)
        return false;
    *fileBytesWritten = ReadLe32(payload);
    return true;
}

bool ParseOfferBlock(const char* block, size_t blockSize, OfferSummary* out)
{
    if (blockSize < sizeof(EventHeader))
        return false;
    EventHeader header;
    std::memcpy(&header, block, sizeof header);
    // A header claiming more than the block holds is cut to what is there. Only the two numbers
    // are required, and the description stops at its NUL or at the end.
    const size_t length = std::min<size_t>(header.length, blockSize - sizeof header);
    if (length < OFFER_NUMBERS)
        return false;
    const char* payload = block + sizeof header;
    out->totalBytes = ReadLe32(payload);
    out->fileCount = ReadLe32(payload + 4);
    out->description = TextUpToNul(payload + OFFER_NUMBERS, length - OFFER_NUMBERS);
    return true;
}

bool ParseFindData(const char* payload, size_t length, FindData* out)
{
    if (length < FIND_DATA_SIZE)
        return false;
    std::memcpy(out->bytes, payload, FIND_DATA_SIZE);
    // The name fields are forced to end in NUL, so reading them never runs past their size, even
    // when the sender filled them completely.
    out->bytes[FIND_NAME_OFFSET + FIND_NAME_SIZE - 1] = '\0';
    out->bytes[FIND_SHORT_NAME_OFFSET + FIND_SHORT_NAME_SIZE - 1] = '\0';
    return true;
}

std::string FindDataName(const FindData& data)
{
    return TextUpToNul(data.bytes + FIND_NAME_OFFSET, FIND_NAME_SIZE);
}

uint32_t FindDataSizeLow(const FindData& data)
{
    return ReadLe32(data.bytes + FIND_SIZE_LOW_OFFSET);
}

std::string BuildStartPayload(uint32_t totalBytes, uint32_t fileCount, const FindData& first)
{
    std::string payload(OFFER_NUMBERS, '\0');
    WriteLe32(&payload[0], totalBytes);
    WriteLe32(&payload[4], fileCount);
    return payload.append(first.bytes, FIND_DATA_SIZE);
}

bool ParseStartPayload(const char* payload, size_t length, uint32_t* totalBytes, uint32_t* fileCount, FindData* first)
{
    // Requires the whole start payload; the find data is then parsed from the bytes after the two
    // numbers.
    if (length < START_PAYLOAD_SIZE)
        return false;
    *totalBytes = ReadLe32(payload);
    *fileCount = ReadLe32(payload + 4);
    return ParseFindData(payload + OFFER_NUMBERS, length - OFFER_NUMBERS, first);
}

std::string BuildErrorPayload(uint32_t code)
{
    return NumberPayload(code);
}

bool ParseErrorPayload(const char* payload, size_t length, uint32_t* code)
{
    // Extra bytes after the code are ignored, unlike ParseBlockAck, which requires exactly four.
    if (length < 4)
        return false;
    *code = ReadLe32(payload);
    return true;
}
