// The scanner's server list file "q2serv.txt": the entries handed to the
// query threads and the line count behind the progress bar.
#include <cstdlib>

#include "ScanServerList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    countServerLines(bytes, size);
    ServerListReader reader(bytes, size);
    ServerEntry entry;
    while (reader.next(entry))
        if (entry.address.empty() || entry.address.size() > kMaxServerAddress)
            std::abort();
    return 0;
}
