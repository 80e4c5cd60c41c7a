/*
 * Builds and reads the list file formats. A QFL header holds a little-endian signature and a
 * NUL-padded description. The name test checks the extension, each entry becomes one line, and
 * list text is split into lines under a length cap.
 */
#include "FileListFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "FileWire.h"

namespace {
// The header minus its four signature bytes: 1504 bytes, of which BuildQflHeader fills at most
// 1498.
const size_t DESCRIPTION_FIELD = QFL_HEADER_SIZE - 4;
}  // namespace

bool IsQflName(const std::string& fileName)
{
    static const char extension[] = ".qfl";
    // A name shorter than the extension is never a QFL name.
    if (fileName.size() < 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const char c = fileName[fileName.size() - 4 + i];
        if (std::tolower(static_cast<unsigned char>(c)) != extension[i])
            return false;
    }
    return true;
}

std::string BuildQflHeader(const std::string& description)
{
    std::string header(QFL_HEADER_SIZE, '\0');
    WriteLe32(&header[0], QFL_SIGNATURE);
    // Overwrites the zeros after the signature with at most 1498 bytes and leaves the rest
    // NUL-padded; a 2000-byte description keeps only its first 1498.
    header.replace(4, std::min(description.size(), QFL_DESCRIPTION_LIMIT), description, 0, QFL_DESCRIPTION_LIMIT);
    return header;
}

bool ParseQflHeader(const char* bytes, size_t size, std::string* description)
{
    if (size < QFL_HEADER_SIZE || ReadLe32(bytes) != QFL_SIGNATURE)
        return false;
    const char* field = bytes + 4;
    // Without a NUL, the whole 1504-byte field is the description.
    const void* end = std::memchr(field, '\0', DESCRIPTION_FIELD);
    description->assign(field, end ? static_cast<const char*>(end) - field : DESCRIPTION_FIELD);
    return true;
}

std::string ListLine(const std::string& folder, const std::string& name)
{
    return folder + name + "\r\n";
}

std::vector<std::string> SplitListLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i++];
        // Worked out before appending: with 298 characters held, the 299th fills the line and ends
        // it, and the byte after it is skipped.
        const bool full = c != '\r' && c != '\n' && line.size() + 1 == LIST_LINE_LIMIT;
        if (c != '\r' && c != '\n')
            line += c;
        // CR followed by LF counts as one line end.
        if (c == '\r' && i < bytes.size() && bytes[i] == '\n')
            ++i;
        else if (full)
            ++i;  // the byte after a cut line is lost, as it always was
        if (c == '\r' || c == '\n' || full) {
            // Empty lines, such as the gap left by a lone CR and LF pair, are dropped.
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
