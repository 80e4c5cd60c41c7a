// Building a server row: a server that never answered keeps only its address,
// name, ping and loss.
#include "ServerRow.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string firstValue(const StatusReply& reply, const char* key, const char* fallbackKey)
{
    std::string value;
    // The fallback key is read only when the first is absent; with neither, the value is empty.
    if (!reply.value(key, value))
        reply.value(fallbackKey, value);
    return value;
}

}  // namespace

ServerRow buildServerRow(const QueryOutcome& outcome)
{
    ServerRow row;
    row.address = outcome.address;
    row.port = outcome.port;
    row.ping = outcome.ping;
    row.lost = outcome.lost;
    row.ipAddress = outcome.ipAddress;
    row.maxClients = 0;
    row.playerCount = 0;

    StatusReply reply(outcome.reply, outcome.replySize);
    // The name depends on the reply alone: a server that answered without a hostname still gets
    // its address and " - (TO)".
    if (!reply.value("hostname", row.name))
        row.name = row.address + " - (TO)";
    // answered() looks only at ping, so a row without an answer keeps zero players and max clients
    // and no map, game, players or rules.
    if (!row.answered())
        return row;
    row.map = firstValue(reply, "mapname", "map");
    row.game = firstValue(reply, "gamename", "game");
    std::string maxClients;
    if (reply.value("maxclients", maxClients))
        row.maxClients = atoi(maxClients.c_str());
    row.players = reply.players();
    row.playerCount = static_cast<int>(row.players.size());
    row.rules = reply.rules();
    return row;
}

std::string lossText(int lost, int requests)
{
    if (lost == 0 || requests <= 0)
        return "0%";
    char text[32];
    // %.0f rounds: 1 of 3 lost gives "33%", 2 of 3 gives "67%".
    snprintf(text, sizeof text, "%.0f%%", static_cast<double>(lost) / requests * 100.0);
    return text;
}

int progressPercent(int updated, int timedOut, int lines)
{
    if (lines <= 0)
        return 0;
    // Example: 30 updated and 15 timed out of 60 lines give 4500 / 60 = 75.
    int percent = (updated + timedOut) * 100 / lines;
    return percent < 100 ? percent : 100;
}
