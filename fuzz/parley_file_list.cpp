// A file list file as the file queue loads it: a ".qfl" header with its
// description, then the path lines (any other file is lines only).
#include <cstdlib>
#include <string>

#include "FileListFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string description;
    size_t linesFrom = 0;
    if (ParseQflHeader(bytes, size, &description)) {
        if (description.size() > QFL_HEADER_SIZE - 4)
            std::abort();
        linesFrom = QFL_HEADER_SIZE;
    }
    for (const std::string& line : SplitListLines(std::string(bytes + linesFrom, size - linesFrom)))
        if (line.empty() || line.size() > LIST_LINE_LIMIT)
            std::abort();
    return 0;
}
