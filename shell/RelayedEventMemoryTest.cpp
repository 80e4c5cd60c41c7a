/*
 * Tests RelayedEventMemory with made-up event blocks. A repeated identical block is refused after
 * its first sight. Blocks that differ in sender, time or text all count as new. A memory of
 * capacity two forgets its oldest block.
 */
#include "RelayedEventMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A relayed block: the header fields that tell copies apart, then the text.
std::string Block(uint32_t sender, uint64_t time, const std::string& text)
{
    // Sixteen header bytes, with the sender in bytes 4 to 7 and the time in bytes 8 to 15, least
    // significant byte first; byte 2 is the text length plus its NUL.
    std::string block(16, '\0');
    block[0] = static_cast<char>(0x24); // 1060
    block[1] = static_cast<char>(0x04);
    block[2] = static_cast<char>(text.size() + 1);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = static_cast<char>(sender >> (8 * i));
    for (int i = 0; i < 8; ++i)
        block[8 + i] = static_cast<char>(time >> (8 * i));
    return block + text + '\0';
}

bool FirstSight(RelayedEventMemory& memory, const std::string& block)
{
    return memory.firstSight(block.data(), block.size());
}

} // namespace

TEST(RelayedEventMemory, ACopySentAgainAfterAServerCrashIsRecognised)
{
    RelayedEventMemory memory;
    const std::string hello = Block(7, 1000, "hello");
    EXPECT_TRUE(FirstSight(memory, hello));
    EXPECT_FALSE(FirstSight(memory, hello));
    EXPECT_FALSE(FirstSight(memory, hello));
}

TEST(RelayedEventMemory, EventsThatDifferInAnyPartAreAllNew)
{
    RelayedEventMemory memory;
    EXPECT_TRUE(FirstSight(memory, Block(7, 1000, "hello")));
    EXPECT_TRUE(FirstSight(memory, Block(8, 1000, "hello")));  // another sender
    EXPECT_TRUE(FirstSight(memory, Block(7, 1001, "hello")));  // sent again later
    EXPECT_TRUE(FirstSight(memory, Block(7, 1000, "hellO")));  // another text
}

TEST(RelayedEventMemory, OnlyTheLastEventsAreRemembered)
{
    // With capacity 2, third evicts first. The repeats of third and second are refused and change
    // nothing, so first is new again.
    RelayedEventMemory memory(2);
    const std::string first = Block(1, 1, "a"), second = Block(1, 2, "b"), third = Block(1, 3, "c");
    EXPECT_TRUE(FirstSight(memory, first));
    EXPECT_TRUE(FirstSight(memory, second));
    EXPECT_TRUE(FirstSight(memory, third));
    EXPECT_FALSE(FirstSight(memory, third));
    EXPECT_FALSE(FirstSight(memory, second));
    EXPECT_TRUE(FirstSight(memory, first)); // forgotten
}
