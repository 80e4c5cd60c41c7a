// The patcher's server list "temp.lst", downloaded from the web: the names
// the servers dialog lists and the host looked up for a chosen name.
#include <string>

#include "PatchServerList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : serverListNames(text))
        serverListHost(text, name, "fallback.example");
    return 0;
}
