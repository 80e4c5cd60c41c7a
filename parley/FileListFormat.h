// The file list files: a ".qfl" file is a 1508-byte header with the
// description followed by one path per line; any other file is lines only.
// No windows here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const uint32_t QFL_SIGNATURE = 257;
const size_t QFL_HEADER_SIZE = 1508;
const size_t QFL_DESCRIPTION_LIMIT = 1498;
// Longer lines are cut and the byte after the cut is lost.
const size_t LIST_LINE_LIMIT = 299;

// Decided by the name alone: its last four characters, in any case.
bool IsQflName(const std::string& fileName);

std::string BuildQflHeader(const std::string& description);
// False when the bytes are short or the signature is wrong.
bool ParseQflHeader(const char* bytes, size_t size, std::string* description);

// One queued file as a line: folder (with its backslash), name, CR LF.
std::string ListLine(const std::string& folder, const std::string& name);

// The non-empty lines. CR LF, a lone LF and a lone CR each end a line.
std::vector<std::string> SplitListLines(const std::string& bytes);
