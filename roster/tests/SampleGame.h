// The game record that roster's game information tests send and expect:
// "Frag Pit" at 198.18.0.7:27910, q2dm1, 3 of 16 players.
#pragma once

#include <cstring>

#include "records.h"

inline GAME_INFO SampleGame()
{
    GAME_INFO game = {};
    const unsigned char octets[4] = {198, 18, 0, 7};
    std::memcpy(&game.serverAddress, octets, 4);
    game.serverPort = 27910;
    std::strcpy(game.serverName, "Frag Pit");
    std::strcpy(game.mapName, "q2dm1");
    std::strcpy(game.gameName, "baseq2");
    game.players = 3;
    game.maxPlayers = 16;
    return game;
}
