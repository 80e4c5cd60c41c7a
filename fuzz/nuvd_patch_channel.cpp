// nuvpatchd's side of the patch channel against whatever a patcher sends:
// the bytes wait in a socket pair whose sending half is then shut.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "PatchChannel.h"
#include "UniqueFd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    UniqueFd server(ends[0]);
    UniqueFd patcher(ends[1]);
    // The whole input fits the pair's buffer, so this never blocks.
    if (size > 0 && write(patcher.Get(), data, size) != static_cast<ssize_t>(size))
        std::abort();
    shutdown(patcher.Get(), SHUT_WR);
    PatchOffer offer;
    offer.archive.assign(64, 'z');
    offer.announcedSize = static_cast<uint32_t>(offer.archive.size());
    offer.currentPatcherBuild = 37;
    std::string why;
    ServePatchConnection(server.Get(), offer, why);
    return 0;
}
