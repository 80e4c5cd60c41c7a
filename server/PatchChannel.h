// The patch channel (TCP 2670) served to one patcher on a connected socket:
// version check, size, then the archive as raw bytes. Blocking; nuvpatchd
// gives each connection its own thread and the socket its timeouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PatchOffer {
    std::vector<uint8_t> archive;
    // The size announced in 1090. An operator may announce more than the
    // archive holds to try a patcher against a transfer that ends short.
    uint32_t announcedSize = 0;
    // Patchers with a lower build are told they are out of date (1075).
    uint32_t currentPatcherBuild = 0;
};

// Runs the exchange to its end; false with `why` when the patcher broke it off
// or sent something out of order.
bool ServePatchConnection(int fd, const PatchOffer& offer, std::string& why);
