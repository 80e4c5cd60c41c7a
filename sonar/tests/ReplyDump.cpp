// Prints what the scanner makes of one status reply read from standard input,
// in qstat's raw layout (tab-separated server line, then one line per
// player), so the end-to-end tests can hold the two side by side.
#include <cstdio>
#include <string>

#include "ServerRow.h"

int main(int argc, char** argv)
{
    const char* address = argc > 1 ? argv[1] : "server";
    std::string reply;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, stdin)) > 0)
        reply.append(chunk, got);
    QueryOutcome outcome = {address, 27910, 0, reply.empty() ? kNoAnswerPing : 1, 0, reply.data(), reply.size()};
    ServerRow row = buildServerRow(outcome);
    printf("%s\t%s\t%d\t%d\n", row.name.c_str(), row.map.c_str(), row.maxClients, row.playerCount);
    for (const PlayerEntry& player : row.players)
        printf("%s\t%d\t%d\n", player.name, player.frags, player.ping);
    return 0;
}
