// The answer to a game-information request: 320 raw bytes of the peer's
// GAME_INFO. The bytes may come in pieces; only a whole record is ever
// shown, and a connection that ends early shows nothing.
#pragma once

#include <cstddef>
#include <string>

#include "records.h"

class GameInfoReply {
public:
    enum class Outcome { Waiting, Complete, Nothing };

    // Where the next received bytes go, and how many fit.
    char* space() { return reinterpret_cast<char*>(&record_) + held_; }
    size_t room() const { return sizeof record_ - held_; }

    // `got` is what the receive returned: a count, 0 once the peer closed,
    // negative while nothing is there yet.
    Outcome received(int got);
    const GAME_INFO& record() const { return record_; }

private:
    GAME_INFO record_ = {};
    size_t held_ = 0;
};

// The texts a game information dialog shows, each bounded by its field.
struct GameFields {
    std::string serverName;
    std::string gameName;
    std::string mapName;
    std::string address;  // "a.b.c.d:port"
    std::string users;    // "players/max"
};

GameFields DescribeGame(const GAME_INFO& game);
