// A Quake II status reply as the scanner turns it into a server row: info
// keys, player lines, rules and the dmflags rows.
#include <cstdlib>
#include <cstring>

#include "ServerRow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QueryOutcome outcome{};
    outcome.address = "192.0.2.1";
    outcome.port = 27910;
    outcome.ping = 42;
    outcome.reply = reinterpret_cast<const char*>(data);
    outcome.replySize = size;
    const ServerRow row = buildServerRow(outcome);
    // The fixed texts the window copies are terminated within their fields.
    for (const PlayerEntry& player : row.players)
        if (!std::memchr(player.name, 0, sizeof player.name))
            std::abort();
    for (const RuleEntry& rule : row.rules)
        if (!std::memchr(rule.key, 0, sizeof rule.key) || !std::memchr(rule.value, 0, sizeof rule.value))
            std::abort();
    return 0;
}
