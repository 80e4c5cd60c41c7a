// Recognising the second copy of an event: the same block by both roads,
// or the server's copy sent again.
#include "SeenEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A block: the header fields that tell copies apart, then the text.
std::string Block(uint32_t sender, uint64_t time, const std::string& text, uint16_t type = 1060)
{
    std::string block(16, '\0');
    block[0] = static_cast<char>(type);
    block[1] = static_cast<char>(type >> 8);
    block[2] = static_cast<char>(text.size() + 1);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = static_cast<char>(sender >> (8 * i));
    for (int i = 0; i < 8; ++i)
        block[8 + i] = static_cast<char>(time >> (8 * i));
    return block + text + '\0';
}

bool IsCopy(const SeenEvents& seen, const std::string& block)
{
    return seen.isCopy(block.data(), block.size());
}

void Remember(SeenEvents& seen, const std::string& block)
{
    seen.remember(block.data(), block.size());
}

}  // namespace

TEST(SeenEvents, AQueuedEventComingAgainIsACopy)
{
    SeenEvents seen;
    // The sender's stamp in the high word, as a real time has it.
    const std::string hello = Block(7, 0x01DC000000001000ull, "hello");
    EXPECT_FALSE(IsCopy(seen, hello)) << "only what was queued counts";
    EXPECT_FALSE(IsCopy(seen, hello)) << "asking does not remember";
    Remember(seen, hello);
    EXPECT_TRUE(IsCopy(seen, hello));
    Remember(seen, hello);
    EXPECT_TRUE(IsCopy(seen, hello));
}

TEST(SeenEvents, EventsThatDifferInAnyPartAreNoCopies)
{
    SeenEvents seen;
    Remember(seen, Block(7, 1000, "hello"));
    const struct {
        const char* what;
        std::string block;
    } others[] = {
        {"another sender", Block(8, 1000, "hello")},
        {"sent again later", Block(7, 1001, "hello")},
        {"a stamp differing in the high word", Block(7, 1000 | 1ull << 32, "hello")},
        {"another text", Block(7, 1000, "hellO")},
        {"a system message", Block(7, 1000, "hello", 1340)},
    };
    for (const auto& other : others)
        EXPECT_FALSE(IsCopy(seen, other.block)) << other.what;
}

// Older clients send directly with no time: the same text twice is two
// messages.
TEST(SeenEvents, EventsWithNoTimeAreNeverCopies)
{
    SeenEvents seen;
    const std::string untimed = Block(7, 0, "ok");
    Remember(seen, untimed);
    EXPECT_FALSE(IsCopy(seen, untimed));
    EXPECT_FALSE(IsCopy(seen, untimed.substr(0, 10))) << "a block shorter than a header";
}

TEST(SeenEvents, OnlyTheLastEventsAreRemembered)
{
    SeenEvents seen(2);
    const std::string first = Block(1, 1, "a"), second = Block(1, 2, "b"), third = Block(1, 3, "c");
    Remember(seen, first);
    Remember(seen, second);
    Remember(seen, second);  // a copy takes no second place
    Remember(seen, third);
    EXPECT_TRUE(IsCopy(seen, third));
    EXPECT_TRUE(IsCopy(seen, second));
    EXPECT_FALSE(IsCopy(seen, first));  // forgotten
}
