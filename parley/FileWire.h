// The payloads of the file offer and the transfer: the offer, the 320-byte
// file description, the start of a transfer and the error report. No windows
// here: these bytes come from another machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A WIN32_FIND_DATAA as it travels; the Win32 side copies it whole.
const size_t FIND_DATA_SIZE = 320;
const size_t FIND_NAME_OFFSET = 44;
const size_t FIND_NAME_SIZE = 260;
const size_t FIND_SHORT_NAME_OFFSET = 304;
const size_t FIND_SHORT_NAME_SIZE = 14;
const size_t FIND_SIZE_LOW_OFFSET = 32;

// File data travels in blocks of exactly this size; a shorter one is the last.
const uint32_t FILE_BLOCK_SIZE = 2040;
// The start of a transfer: total bytes, number of files, the first file.
const size_t START_PAYLOAD_SIZE = 8 + FIND_DATA_SIZE;
// The only PEER_FILE_ERROR code: the receiver could not create or write a
// file, or the sender could not open one.
const uint32_t FILE_ERROR_CREATE = 10;

struct FindData {
    char bytes[FIND_DATA_SIZE];
};

struct OfferSummary {
    uint32_t totalBytes = 0;
    uint32_t fileCount = 0;
    std::string description;
};

uint32_t ReadLe32(const char* bytes);
void WriteLe32(char* bytes, uint32_t value);

// PEER_FILE_OFFER: total, count, description with its NUL, four idle bytes.
// A sender that can keep several blocks in flight writes WINDOW_MARK into
// the idle bytes, which other receivers never read.
std::string BuildOfferPayload(uint32_t totalBytes, uint32_t fileCount, const std::string& description,
                              bool offerWindow = false);
// From an event block (header and payload, `blockSize` bytes held). False
// when the payload is too short for the two numbers; a description without
// its NUL is cut at the payload's end.
bool ParseOfferBlock(const char* block, size_t blockSize, OfferSummary* out);

// Copies a received description, making sure both names end inside their
// fields. False when the payload is shorter than a description.
bool ParseFindData(const char* payload, size_t length, FindData* out);
std::string FindDataName(const FindData& data);
uint32_t FindDataSizeLow(const FindData& data);

// The windowed exchange, which two NUV clients agree on: the sender marks its
// offer, a receiver that takes it up answers PEER_FILE_ACCEPT with the same
// four bytes (a sender that does not know them reads no payload there), and
// the receiver then acknowledges blocks now and then with the bytes of the
// current file written so far instead of one empty answer per block.
const uint32_t WINDOW_MARK = 0x7756554E;  // "NUVw" on the wire
// True when the offer's idle bytes carry the mark behind the description's
// NUL.
bool OfferAsksWindow(const char* block, size_t blockSize);
std::string BuildWindowAccept();
bool AcceptTakesWindow(const char* payload, size_t length);
std::string BuildBlockAck(uint32_t fileBytesWritten);
// False when the payload is not exactly one byte count.
bool ParseBlockAck(const char* payload, size_t length, uint32_t* fileBytesWritten);

std::string BuildStartPayload(uint32_t totalBytes, uint32_t fileCount, const FindData& first);
bool ParseStartPayload(const char* payload, size_t length, uint32_t* totalBytes, uint32_t* fileCount, FindData* first);

std::string BuildErrorPayload(uint32_t code);
// False when the payload is too short to hold a code.
bool ParseErrorPayload(const char* payload, size_t length, uint32_t* code);
