// Framing rules: the receive rule's parser, the encoders and the reader of
// the first peer message. Window-free, run natively and under Wine.
#include "frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Framed(uint16_t type, const std::string& payload)
{
    // Sized to exactly header plus payload; the check requires EncodeFrame to report that it wrote
    // every byte of it.
    std::string wire(FRAME_HEADER_SIZE + payload.size(), '\0');
    EXPECT_EQ(EncodeFrame(type, payload.data(), static_cast<int>(payload.size()), &wire[0]), wire.size());
    return wire;
}

std::string Header(uint16_t type, uint16_t length)
{
    // Four raw header bytes with no payload behind them, type then length, each low byte first, so
    // a length the encoder would refuse can still be put on the wire.
    const char bytes[] = {char(type & 0xFF), char(type >> 8), char(length & 0xFF), char(length >> 8)};
    return std::string(bytes, 4);
}

struct Parsed {
    uint16_t type;
    std::string payload;
};

// Feeds the reads one after another as the receive rule does and collects
// every message taken out, plus what is held at the end.
std::vector<Parsed> Feed(const std::vector<std::string>& reads, int* heldAtEnd)
{
    std::vector<Parsed> out;
    // One fixed receive area, as in the real receive rule; `held` counts the bytes kept in it from
    // earlier reads.
    char area[FRAME_AREA_SIZE];
    int held = 0;
    for (const std::string& read : reads) {
        // A read that does not fit behind the held bytes cannot be placed in the area, so the case
        // fails here instead of writing past it.
        if (read.size() > static_cast<size_t>(FRAME_AREA_SIZE - held)) {
            ADD_FAILURE() << "read larger than the free area";
            break;
        }
        read.copy(area + held, read.size());
        // The first ParseFrame call is told how many new bytes arrived; later calls pass 0 to take
        // out further whole messages already in the area, until none is left.
        unsigned long got = read.size();
        PACKET_DATA packet;
        while (ParseFrame(area, &held, got, &packet)) {
            out.push_back({packet.type, std::string(packet.data, packet.length)});
            got = 0;
        }
    }
    *heldAtEnd = held;
    return out;
}

TEST(ParseFrame, ReceiveRule)
{
    // Exactly FRAME_MAX_PAYLOAD bytes, the longest payload that may still be taken out.
    const std::string big(FRAME_MAX_PAYLOAD, 'x');
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::vector<Parsed> expected;
        int held;
    } cases[] = {
        {"one whole message", {Framed(1080, "hello")}, {{1080, "hello"}}, 0},
        {"two messages in one read",
         {Framed(1050, "abcdefgh") + Framed(1070, "")},
         {{1050, "abcdefgh"}, {1070, ""}},
         0},
        {"zero-length payload", {Framed(1020, "")}, {{1020, ""}}, 0},
        {"split inside the header",
         {Framed(1315, "key").substr(0, 3), Framed(1315, "key").substr(3)},
         {{1315, "key"}},
         0},
        {"split inside the payload",
         {Framed(1360, "block").substr(0, 6), Framed(1360, "block").substr(6)},
         {{1360, "block"}},
         0},
        {"message and a partial one", {Framed(1065, "1") + Framed(1066, "22").substr(0, 5)}, {{1065, "1"}}, 5},
        {"largest payload that fits the area", {Framed(1360, big)}, {{1360, big}}, 0},
        {"header announcing 2049 bytes is dropped", {Header(1360, FRAME_MAX_PAYLOAD + 1) + "abc"}, {}, 0},
        {"header announcing 2049 bytes is dropped", {Header(1360, 2049)}, {}, 0},
        {"header announcing 65535 bytes is dropped", {Header(1, 0xFFFF) + std::string(100, 'z')}, {}, 0},
        {"stream recovers after a dropped header", {Header(1, 0xFFFF), Framed(1080, "ok")}, {{1080, "ok"}}, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so the check proves Feed wrote the held count back.
        int held = -1;
        const std::vector<Parsed> got = Feed(c.reads, &held);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.expected[i].type) << c.name;
            EXPECT_EQ(got[i].payload, c.expected[i].payload) << c.name;
        }
        EXPECT_EQ(held, c.held) << c.name;
    }
}

TEST(ParseFrame, RejectsCountsOutsideTheArea)
{
    char area[FRAME_AREA_SIZE] = {};
    PACKET_DATA packet;
    const struct {
        int held;
        unsigned long got;
    } cases[] = {{-1, 4}, {0, FRAME_AREA_SIZE + 1}, {2000, FRAME_AREA_SIZE - 2000 + 1}, {0, 0xFFFFFFFFul}};
    for (const auto& c : cases) {
        int held = c.held;
        EXPECT_FALSE(ParseFrame(area, &held, c.got, &packet)) << c.held << "+" << c.got;
        // A rejected count must also reset held to 0, so the area starts empty afterwards.
        EXPECT_EQ(held, 0) << c.held << "+" << c.got;
    }
}

TEST(EncodeFrame, RefusesLengthsThatCannotBeFramed)
{
    char wire[FRAME_HEADER_SIZE + FRAME_MAX_PAYLOAD + 8];
    const std::string data(FRAME_MAX_PAYLOAD + 1, 'd');
    // Negative lengths, lengths over FRAME_MAX_PAYLOAD and a null payload with a nonzero length
    // each give 0, meaning nothing was framed.
    EXPECT_EQ(EncodeFrame(1, data.data(), -1, wire), 0u);
    EXPECT_EQ(EncodeFrame(1, data.data(), FRAME_MAX_PAYLOAD + 1, wire), 0u);
    EXPECT_EQ(EncodeFrame(1, nullptr, 3, wire), 0u);
    // A null payload is accepted when its length is 0; only the 4-byte header is written, type
    // 0x1234 as 34 12 and length 0 as 00 00.
    EXPECT_EQ(EncodeFrame(0x1234, nullptr, 0, wire), 4u);
    EXPECT_EQ(std::string(wire, 4), std::string("\x34\x12\x00\x00", 4));
}

TEST(EncodeEventBlock, IsTheEventHeaderFollowedByThePayload)
{
    char wire[EVENT_HEADER_SIZE + EVENT_MAX_PAYLOAD];
    // 16 header bytes plus 3 payload bytes gives 19; the expected bytes are type, length 3, sender
    // and then time low and high, all low byte first, with the zero high time word written out.
    ASSERT_EQ(EncodeEventBlock(1115, "hi", 3, 0x01020304, 0xA0B0C0D0, wire), 19u);
    const std::string expected("\x5B\x04\x03\x00"
                               "\x04\x03\x02\x01"
                               "\xD0\xC0\xB0\xA0\x00\x00\x00\x00"
                               "hi\0",
                               19);
    EXPECT_EQ(std::string(wire, 19), expected);
    // A payload over EVENT_MAX_PAYLOAD and a null payload with a nonzero length are refused with
    // 0; an empty payload yields just the 16-byte header.
    EXPECT_EQ(EncodeEventBlock(1060, "x", EVENT_MAX_PAYLOAD + 1, 1, 0, wire), 0u);
    EXPECT_EQ(EncodeEventBlock(1060, nullptr, 1, 1, 0, wire), 0u);
    EXPECT_EQ(EncodeEventBlock(1345, nullptr, 0, 0, 0, wire), 16u);
}

// Hands `wire` to the reader in reads of at most `step` bytes, as far as it
// wants them; returns the final state and how many bytes it took.
EventBlockReader::State ReadInSteps(EventBlockReader& reader, const std::string& wire, size_t step, size_t* taken)
{
    EventBlockReader::State state = EventBlockReader::State::Reading;
    *taken = 0;
    while (state == EventBlockReader::State::Reading && *taken < wire.size()) {
        // Never gives more than the reader still wants, so after a complete block the following
        // bytes stay in `wire`, and `taken` shows where the block ended.
        const size_t n = std::min({step, wire.size() - *taken, static_cast<size_t>(reader.Wanted())});
        wire.copy(reader.Tail(), n, *taken);
        *taken += n;
        state = reader.Add(static_cast<int>(n));
    }
    return state;
}

TEST(EventBlockReader, TakesExactlyOneBlock)
{
    char block[EVENT_HEADER_SIZE + 5];
    // 16 header bytes plus 5 payload bytes make a 21-byte block; a frame follows it so that a
    // reader taking too much would be caught.
    EncodeEventBlock(1060, "text", 5, 42, 0, block);
    const std::string first(block, sizeof block);
    const std::string following = Framed(1310, "");
    // Step 1 feeds byte by byte, 3 splits inside the header, 16 ends exactly at the header, and
    // 100 would take everything at once if Wanted() did not limit it.
    for (size_t step : {1, 3, 16, 100}) {
        EventBlockReader reader;
        size_t taken = 0;
        EXPECT_EQ(ReadInSteps(reader, first + following, step, &taken), EventBlockReader::State::Complete) << step;
        EXPECT_EQ(taken, first.size()) << step;
        EXPECT_EQ(std::string(reader.Block(), reader.BlockLength()), first) << step;
        EXPECT_EQ(reader.Wanted(), 0) << step;
    }
}

TEST(EventBlockReader, BadInput)
{
    // A header with length 0, so the header alone completes the block.
    const std::string headerOnly = std::string("\x41\x05\x00\x00", 4) + std::string(12, '\0');
    const std::string oversize = std::string("\x24\x04\xD1\x07", 4) + std::string(12, '\0');  // 2001 bytes
    const std::string huge = std::string("\x24\x04\xFF\xFF", 4) + std::string(2100, 'g');
    const struct {
        const char* name;
        std::string wire;
        EventBlockReader::State state;
    } cases[] = {
        {"empty game-information request", headerOnly, EventBlockReader::State::Complete},
        {"payload over 2000 bytes", oversize, EventBlockReader::State::Corrupt},
        {"payload announced as 65535 bytes", huge, EventBlockReader::State::Corrupt},
        {"header cut short", headerOnly.substr(0, 9), EventBlockReader::State::Reading},
    };
    for (const auto& c : cases) {
        EventBlockReader reader;
        size_t taken = 0;
        EXPECT_EQ(ReadInSteps(reader, c.wire, 7, &taken), c.state) << c.name;
    }
    EventBlockReader reader;
    // A fresh reader told it received more bytes than it asked for reports Corrupt.
    EXPECT_EQ(reader.Add(EVENT_HEADER_SIZE + 1), EventBlockReader::State::Corrupt);
}

}  // namespace
