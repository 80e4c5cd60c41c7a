// The server list reader. Each field keeps at most 199 characters, as the list
// always allowed; what is longer is passed over up to the field's end.
#include "ScanServerList.h"

#include <cstdlib>

namespace {
const size_t kFieldKept = 199;
}

bool ServerListReader::get(char& c)
{
    if (at_ >= size_)
        return false;
    c = bytes_[at_++];
    return true;
}

bool ServerListReader::next(ServerEntry& entry)
{
    while (readLine(entry)) {
        if (!entry.address.empty() && entry.address.size() <= kMaxServerAddress)
            return true;
    }
    return false;
}

// "host:port:junk" ends at the second colon: the rest of that line is passed
// over, so it is never read as another server.
bool ServerListReader::readLine(ServerEntry& entry)
{
    entry.address.clear();
    entry.port = kDefaultQuakePort;
    char c;
    for (;;) {
        if (!get(c))
            return false;
        if (c == '\r' || c == '\n')
            return endLine(c);
        if (c == ':')
            break;
        if (entry.address.size() < kFieldKept)
            entry.address += c;
    }
    std::string portText;
    for (;;) {
        if (!get(c))
            return false;
        if (c == '\n')
            break;
        if (c == ':') {
            do {
                if (!get(c))
                    return false;
            } while (c != '\n');
            break;
        }
        if (portText.size() < kFieldKept)
            portText += c;
    }
    int port = atoi(portText.c_str());
    entry.port = port > 0 ? port : kDefaultQuakePort;
    return true;
}

// A line ends with LF alone or with CR LF; a CR at the very end of the file
// leaves its line cut short.
bool ServerListReader::endLine(char c)
{
    if (c == '\n')
        return true;
    if (at_ >= size_)
        return false;
    if (bytes_[at_] == '\n')
        ++at_;
    return true;
}

int countServerLines(const char* bytes, size_t size)
{
    int lines = 0;
    for (size_t at = 0; at < size; ++at) {
        if (bytes[at] == '\r' || bytes[at] == '\n') {
            ++lines;
            ++at;
        }
    }
    return lines;
}
