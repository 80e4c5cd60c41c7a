/*
 * Checks GameInfoReply, which gathers one GAME_INFO record from reads of any size and reports
 * Waiting, Complete or Nothing, and DescribeGame, which turns a record into display strings. Feed
 * plays the receive loop: it copies at most room() bytes into space(), then reports the read count
 * to received(), where a negative count stands for a would-block and 0 for the close.
 */
#include "GameInfoReply.h"
#include "SampleGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Feeds the record's bytes in the given piece sizes, then the close (0).
GameInfoReply::Outcome Feed(GameInfoReply& reply, const std::vector<int>& pieces, const GAME_INFO& sent)
{
    const char* bytes = reinterpret_cast<const char*>(&sent);
    size_t offset = 0;
    GameInfoReply::Outcome last = GameInfoReply::Outcome::Waiting;
    for (int piece : pieces) {
        if (piece > 0) {
            // Each piece is clipped to the remaining room, so a piece larger than what is left
            // never writes past the record.
            const size_t take = static_cast<size_t>(piece) < reply.room() ? piece : reply.room();
            std::memcpy(reply.space(), bytes + offset, take);
            offset += take;
        }
        // Counts of 0 and below reach received() without any copy, and feeding stops at the first
        // outcome that is not Waiting.
        last = reply.received(piece);
        if (last != GameInfoReply::Outcome::Waiting)
            break;
    }
    return last;
}

}  // namespace

TEST(GameInfoReply, OnlyAWholeRecordIsShown)
{
    using Outcome = GameInfoReply::Outcome;
    struct Case {
        const char* name;
        std::vector<int> pieces;
        Outcome outcome;
    };
    // Every complete case adds up to 320 bytes. 319 bytes followed by a close counts as Nothing,
    // because a partial record is never shown.
    const Case cases[] = {
        {"whole", {320}, Outcome::Complete},
        {"in pieces", {100, 200, 20}, Outcome::Complete},
        {"pieces with would-block between", {16, -1, 304}, Outcome::Complete},
        {"nothing then close", {0}, Outcome::Nothing},
        {"short then close", {319, 0}, Outcome::Nothing},
        {"short, still open", {100}, Outcome::Waiting},
    };
    const GAME_INFO sent = SampleGame();
    for (const Case& c : cases) {
        GameInfoReply reply;
        EXPECT_EQ(c.outcome, Feed(reply, c.pieces, sent)) << c.name;
        if (c.outcome == Outcome::Complete) {
            EXPECT_EQ(0, std::memcmp(&sent, &reply.record(), sizeof sent)) << c.name;
        }
    }
}

TEST(GameInfoReply, NeverOffersRoomPastTheRecord)
{
    GameInfoReply reply;
    // After 300 bytes, 20 remain. Reporting 500 more still completes the record and leaves no
    // room, so an over-large count never takes the reply past the record.
    reply.received(300);
    EXPECT_EQ(20u, reply.room());
    EXPECT_EQ(GameInfoReply::Outcome::Complete, reply.received(500));
    EXPECT_EQ(0u, reply.room());
}

TEST(DescribeGame, ShowsAddressPortAndPlayers)
{
    const GameFields fields = DescribeGame(SampleGame());
    EXPECT_EQ("Frag Pit", fields.serverName);
    EXPECT_EQ("baseq2", fields.gameName);
    EXPECT_EQ("q2dm1", fields.mapName);
    EXPECT_EQ("198.18.0.7:27910", fields.address);
    EXPECT_EQ("3/16", fields.users);
}

// A text field filled with no NUL comes out as exactly its 100 bytes, without running on into the
// next field.
TEST(DescribeGame, UnterminatedTextsStopAtTheirField)
{
    GAME_INFO game = SampleGame();
    std::memset(game.serverName, 'S', sizeof game.serverName);
    std::memset(game.mapName, 'M', sizeof game.mapName);
    std::memset(game.gameName, 'G', sizeof game.gameName);
    const GameFields fields = DescribeGame(game);
    EXPECT_EQ(std::string(100, 'S'), fields.serverName);
    EXPECT_EQ(std::string(100, 'M'), fields.mapName);
    EXPECT_EQ(std::string(100, 'G'), fields.gameName);
}
