// Defaults and bounds of the scan settings. A "psc" of 0 would start no query
// thread and the scan would never end, so it runs the default pool too; a
// "prq" of 0 would divide the loss by zero, so it sends the one request.
#include "ScanSettings.h"

namespace {
const int kDefaultReplySeconds = 1;
const int kDefaultRequests = 1;
const int kDefaultThreads = 10;
}  // namespace

ScanSettings scanSettingsFrom(int pto, int prq, int psc)
{
    ScanSettings settings;
    settings.replySeconds = pto < 0 ? kDefaultReplySeconds : pto;
    settings.requestsPerServer = prq <= 0 ? kDefaultRequests : prq;
    settings.queryThreads = (psc <= 0 || psc > kMaxQueryThreads) ? kDefaultThreads : psc;
    return settings;
}
