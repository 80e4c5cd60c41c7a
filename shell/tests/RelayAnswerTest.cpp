/*
 * Checks how a relay answer payload is read: four bytes of addressee and four of status, both low
 * byte first, then optional reason text. Status 0 or 1 counts as accepted, and any bytes after it
 * are ignored. Other statuses are refusals whose reason is the text up to a NUL, with control
 * characters turned into spaces. An absent or empty text gets a built message naming the addressee
 * and the status instead.
 */
#include "RelayAnswer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the eight-byte head with each value low byte first, then appends the tail as it is.
std::string Answer(uint32_t addressee, uint32_t status, const std::string& tail = "")
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(addressee >> (8 * i));
        bytes[4 + i] = static_cast<char>(status >> (8 * i));
    }
    return bytes + tail;
}

}  // namespace

TEST(RelayAnswer, ReadsAcceptanceAndTheReasonOfARefusal)
{
    const std::string full = "NUV# 1001 has too many unread messages waiting on the server. Try again later.";
    struct Case {
        const char* what;
        std::string payload;
        bool readable;
        bool accepted;
        std::string reason;
    } cases[] = {
        {"delivering", Answer(1001, 0), true, true, ""},
        {"stored", Answer(1001, 1), true, true, ""},
        {"accepted, bytes after are no reason", Answer(1001, 1, std::string("x\0", 2)), true, true, ""},
        {"refused with a reason", Answer(1001, 4, full + '\0'), true, false, full},
        {"reason without its NUL", Answer(1001, 4, "mailbox full"), true, false, "mailbox full"},
        {"text after the NUL is not read", Answer(1001, 6, std::string("slow\0down", 9)), true, false, "slow"},
        {"control characters become spaces", Answer(1001, 6, "a\r\nb\x1b[2J"), true, false, "a  b [2J"},
        {"no reason", Answer(1001, 5), true, false,
         "The NUV server did not take the message for NUV# 1001 (reason 5)."},
        {"empty reason", Answer(7, 8, std::string("\0", 1)), true, false,
         "The NUV server did not take the message for NUV# 7 (reason 8)."},
        {"too short", Answer(1001, 4).substr(0, 7), false, false, ""},
    };
    // Seven bytes, one short of the head, are unreadable and give neither acceptance nor a reason.
    for (const Case& c : cases) {
        RelayAnswer answer = ReadRelayAnswer(c.payload.data(), c.payload.size());
        EXPECT_EQ(answer.readable, c.readable) << c.what;
        EXPECT_EQ(answer.accepted, c.accepted) << c.what;
        EXPECT_EQ(answer.reason, c.reason) << c.what;
    }
    // A null pointer is unreadable even with a length that would cover the head.
    EXPECT_FALSE(ReadRelayAnswer(nullptr, 20).readable);
}

TEST(RelayAnswer, ALongReasonIsCut)
{
    std::string payload = Answer(1001, 4, std::string(5000, 'r'));
    // A 5000-byte reason keeps only its first kMaxReason characters.
    EXPECT_EQ(ReadRelayAnswer(payload.data(), payload.size()).reason, std::string(kMaxReason, 'r'));
}
