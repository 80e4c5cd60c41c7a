// The windowed exchange without windows: how two clients agree on it, how
// far a sender runs ahead, and which acknowledgements it believes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BlockWindow.h"
#include "FileWire.h"
#include "records.h"

namespace {

std::string EventBlockOf(const std::string& payload, size_t claimedLength)
{
    EventHeader header = {};
    header.type = 1120;
    header.length = static_cast<uint16_t>(claimedLength);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + payload;
}

std::string OfferBlock(const std::string& payload)
{
    return EventBlockOf(payload, payload.size());
}

TEST(WindowAgreement, OnlyAMarkedOfferAndAMarkedAcceptAgree)
{
    const std::string plain = BuildOfferPayload(7, 1, "maps");
    const std::string marked = BuildOfferPayload(7, 1, "maps", true);
    // The marked offer differs only in the idle bytes, so a receiver that
    // never reads them takes it as before.
    EXPECT_EQ(plain.substr(0, plain.size() - 4), marked.substr(0, marked.size() - 4));
    EXPECT_EQ(std::string("\0\0\0\0", 4), plain.substr(plain.size() - 4));
    EXPECT_EQ("NUVw", marked.substr(marked.size() - 4));
    OfferSummary summary;
    ASSERT_TRUE(ParseOfferBlock(OfferBlock(marked).data(), OfferBlock(marked).size(), &summary));
    EXPECT_EQ("maps", summary.description);

    struct Case {
        const char* name;
        std::string block;
        bool asks;
    } const offers[] = {
        {"the plain offer", OfferBlock(plain), false},
        {"the marked offer", OfferBlock(marked), true},
        {"an empty description, marked", OfferBlock(BuildOfferPayload(0, 0, "", true)), true},
        // The mark's bytes as the end of a description that has no NUL
        // before them: text, not a mark.
        {"the mark inside the text", OfferBlock(std::string(8, '\0') + "mapsNUVw"), false},
        {"too short for a trailer", OfferBlock(std::string(8, '\0') + "NUVw"), false},
        {"a length past what is held", EventBlockOf(marked, marked.size() + 1), false},
        {"the mark past the claimed length", EventBlockOf(marked, marked.size() - 4), false},
        {"a header alone", std::string(sizeof(EventHeader) - 1, '\0'), false},
    };
    for (const Case& c : offers)
        EXPECT_EQ(c.asks, OfferAsksWindow(c.block.data(), c.block.size())) << c.name;

    const std::string accept = BuildWindowAccept();
    EXPECT_EQ("NUVw", accept);
    EXPECT_TRUE(AcceptTakesWindow(accept.data(), accept.size()));
    EXPECT_FALSE(AcceptTakesWindow(accept.data(), 0)) << "the plain accept is empty";
    EXPECT_FALSE(AcceptTakesWindow((accept + "x").data(), 5));
    EXPECT_FALSE(AcceptTakesWindow("NUVx", 4));
}

TEST(WindowAgreement, AcknowledgementsAreExactlyOneCount)
{
    uint32_t written = 0;
    const std::string ack = BuildBlockAck(0x01020304);
    EXPECT_EQ(std::string("\x04\x03\x02\x01", 4), ack);
    ASSERT_TRUE(ParseBlockAck(ack.data(), ack.size(), &written));
    EXPECT_EQ(0x01020304u, written);
    for (size_t length : {0u, 3u, 5u, 2040u})
        EXPECT_FALSE(ParseBlockAck(std::string(length, '\x01').data(), length, &written)) << length;
}

TEST(SendWindowLimits, RunsAheadNoFurtherThanTheWindow)
{
    SendWindow window;
    window.startFile();
    uint32_t blocks = 0;
    while (window.mayRunAhead()) {
        window.sentBlock(FILE_BLOCK_SIZE, false);
        ++blocks;
    }
    EXPECT_EQ((SendWindow::LIMIT + FILE_BLOCK_SIZE - 1) / FILE_BLOCK_SIZE, blocks);
    EXPECT_GE(window.inFlight(), SendWindow::LIMIT);
    EXPECT_FALSE(window.mayFinishFile());
    // One block written on the far side opens room for one more.
    ASSERT_TRUE(window.acknowledge(FILE_BLOCK_SIZE * 2));
    EXPECT_TRUE(window.mayRunAhead());
    window.sentBlock(FILE_BLOCK_SIZE, false);
    window.sentBlock(FILE_BLOCK_SIZE, false);
    EXPECT_FALSE(window.mayRunAhead());

    // The last block ends the running ahead; only then may the file be
    // acknowledged whole.
    ASSERT_TRUE(window.acknowledge(FILE_BLOCK_SIZE * blocks));
    window.sentBlock(12, true);
    EXPECT_FALSE(window.mayRunAhead());
    EXPECT_TRUE(window.mayFinishFile());

    window.startFile();
    EXPECT_TRUE(window.mayRunAhead());
    EXPECT_FALSE(window.mayFinishFile());
    EXPECT_EQ(0u, window.inFlight());
}

TEST(SendWindowLimits, AcknowledgementsThatLieAreRefused)
{
    struct Case {
        const char* name;
        uint32_t sent;
        uint32_t first, second;
        bool secondBelieved;
    } const cases[] = {
        {"counts that grow", 3 * FILE_BLOCK_SIZE, FILE_BLOCK_SIZE, 3 * FILE_BLOCK_SIZE, true},
        {"the same count again", 3 * FILE_BLOCK_SIZE, FILE_BLOCK_SIZE, FILE_BLOCK_SIZE, true},
        {"a count that goes back", 3 * FILE_BLOCK_SIZE, 2 * FILE_BLOCK_SIZE, FILE_BLOCK_SIZE, false},
        {"bytes never sent", 3 * FILE_BLOCK_SIZE, FILE_BLOCK_SIZE, 3 * FILE_BLOCK_SIZE + 1, false},
    };
    for (const Case& c : cases) {
        SendWindow window;
        window.startFile();
        window.sentBlock(c.sent, false);
        ASSERT_TRUE(window.acknowledge(c.first)) << c.name;
        EXPECT_EQ(c.secondBelieved, window.acknowledge(c.second)) << c.name;
        // A refused count changes nothing.
        EXPECT_EQ(c.sent - (c.secondBelieved ? c.second : c.first), window.inFlight()) << c.name;
    }
}

TEST(SendWindowLimits, EmptyAcknowledgementsCountOneBlockEach)
{
    // A receiver that agreed on the window but answers block by block.
    SendWindow window;
    window.startFile();
    EXPECT_FALSE(window.acknowledgeOneBlock(FILE_BLOCK_SIZE)) << "nothing is in flight";
    window.sentBlock(FILE_BLOCK_SIZE, false);
    window.sentBlock(100, true);
    ASSERT_TRUE(window.acknowledgeOneBlock(FILE_BLOCK_SIZE));
    EXPECT_EQ(100u, window.inFlight());
    ASSERT_TRUE(window.acknowledgeOneBlock(FILE_BLOCK_SIZE));
    EXPECT_EQ(0u, window.inFlight());
    EXPECT_FALSE(window.acknowledgeOneBlock(FILE_BLOCK_SIZE));
}

TEST(AckPacingRule, DueEveryFewBlocksAndPendingUntilSent)
{
    AckPacing pacing;
    pacing.startFile();
    EXPECT_FALSE(pacing.pending());
    uint32_t blocks = 1;
    while (!pacing.wrote(FILE_BLOCK_SIZE))
        ++blocks;
    EXPECT_EQ((AckPacing::EVERY + FILE_BLOCK_SIZE - 1) / FILE_BLOCK_SIZE, blocks);
    EXPECT_TRUE(pacing.pending());
    pacing.acked();
    EXPECT_FALSE(pacing.pending());
    EXPECT_FALSE(pacing.wrote(1));
    EXPECT_TRUE(pacing.pending());
    pacing.startFile();
    EXPECT_FALSE(pacing.pending());
    // The window holds many acknowledgements' worth, so a sender never waits
    // for one that is due.
    EXPECT_GE(SendWindow::LIMIT, 4 * AckPacing::EVERY);
}

}  // namespace
