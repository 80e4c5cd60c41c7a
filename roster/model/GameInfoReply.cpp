/*
 * Accumulates a reply's raw bytes into a GAME_INFO, then turns a finished record into the dialog's
 * strings.
 */
#include "GameInfoReply.h"

#include <cstdio>
#include <cstring>

#include "FieldText.h"

GameInfoReply::Outcome GameInfoReply::received(int got)
{
    if (got == 0)
        return held_ == sizeof record_ ? Outcome::Complete : Outcome::Nothing;
    if (got > 0)
        held_ += static_cast<size_t>(got) < room() ? static_cast<size_t>(got) : room();
    return held_ == sizeof record_ ? Outcome::Complete : Outcome::Waiting;
}

GameFields DescribeGame(const GAME_INFO& game)
{
    // Prints the address bytes in memory order, one dotted number per byte.
    const unsigned char* octets = reinterpret_cast<const unsigned char*>(&game.serverAddress);
    char address[32];
    std::snprintf(address, sizeof address, "%u.%u.%u.%u:%d", octets[0], octets[1], octets[2], octets[3],
                  static_cast<int>(game.serverPort));
    char users[32];
    std::snprintf(users, sizeof users, "%d/%d", static_cast<int>(game.players), static_cast<int>(game.maxPlayers));
    return {FieldText(game.serverName), FieldText(game.gameName), FieldText(game.mapName), address, users};
}
