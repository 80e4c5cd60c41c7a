// The server list file "q2serv.txt": one "address" or "address:port" per line,
// every line ending with CR LF or LF alone. Window-free: the coordinating thread hands it
// the file's bytes.
#pragma once

#include <cstddef>
#include <string>

struct ServerEntry {
    std::string address;
    int port;
};

class ServerListReader {
public:
    ServerListReader(const char* bytes, size_t size) : bytes_(bytes), size_(size) {}

    // The next entry that can be queried; false at the end of the list. A line
    // cut short by the end of the file is never read. Empty addresses and those
    // longer than a query holds are passed over.
    bool next(ServerEntry& entry);

private:
    bool readLine(ServerEntry& entry);
    bool endLine(char c);
    bool get(char& c);

    const char* bytes_;
    size_t size_;
    size_t at_ = 0;
};

// The line ends of the list, the progress denominator: each CR or LF counts
// once and the character after it is skipped.
int countServerLines(const char* bytes, size_t size);

const int kDefaultQuakePort = 27910;
// A query keeps the address in 100 bytes with its terminator.
const size_t kMaxServerAddress = 99;
