// The addressee's answer as it arrives in pieces of any size.
#include "PeerReply.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Pads the text with NULs to the full AWAY_TEXT_FIELD width. The text must not be longer than the
// field, or the size_t subtraction wraps.
std::string AwayField(const std::string& text)
{
    return text + std::string(PeerReply::AWAY_TEXT_FIELD - text.size(), '\0');
}

struct ReplyCase {
    const char* name;
    std::vector<std::string> pieces;
    bool answered;
    bool complete;
    std::string awayText;
};

TEST(PeerReply, Table)
{
    const std::string field = AwayField("Gone fishing");
    // A leading zero byte is a complete answer with no away text, whatever follows it. Otherwise
    // the answer is complete once 250 bytes have come, in any split. The text stops at its first
    // NUL, and bytes past the field are dropped, as 300 'b's give 250.
    const ReplyCase cases[] = {
        {"nothing yet", {}, false, false, ""},
        {"zero byte", {"\0"s}, true, true, ""},
        {"zero byte and more", {"\0abc"s}, true, true, ""},
        {"first part of a text", {"Gone"}, true, false, "Gone"},
        {"whole field", {field}, true, true, "Gone fishing"},
        {"field in pieces", {field.substr(0, 5), field.substr(5, 100), field.substr(105)}, true, true, "Gone fishing"},
        {"field of text without NUL", {std::string(250, 'a')}, true, true, std::string(250, 'a')},
        {"more than the field", {std::string(300, 'b')}, true, true, std::string(250, 'b')},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        PeerReply reply;
        for (const std::string& piece : c.pieces)
            reply.Add(piece.data(), piece.size());
        EXPECT_EQ(c.answered, reply.Answered());
        EXPECT_EQ(c.complete, reply.Complete());
        // Complete and no room left must agree in every case.
        EXPECT_EQ(c.complete, reply.Room() == 0);
        EXPECT_EQ(c.awayText, reply.AwayText());
    }
}

TEST(PeerReply, RoomShrinksWithTheText)
{
    PeerReply reply;
    // Room counts the bytes still wanted of the 250-byte field: 250 before anything arrives, 246
    // after the four bytes of "Away".
    EXPECT_EQ(250u, reply.Room());
    reply.Add("Away", 4);
    EXPECT_EQ(246u, reply.Room());
}

}  // namespace
