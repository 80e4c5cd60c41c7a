// The window-free pieces: framing, text fields, throttle arithmetic, and
// the output queue's rule that a stored message counts as delivered only
// once every byte of it left.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstring>
#include <string>

#include "LoginThrottle.h"
#include "OutputQueue.h"
#include "UniqueFd.h"
#include "Wire.h"

namespace {
std::string Header(uint16_t type, uint16_t length)
{
    std::string bytes;
    AppendFrame(bytes, type, nullptr, 0);
    std::memcpy(&bytes[2], &length, 2);
    return bytes;
}
}

TEST(FrameReader, CutsFramesWhateverTheChunking)
{
    std::string stream;
    AppendFrame(stream, 1065, "\x99\0\0\0", 4);
    AppendFrame(stream, 1055, nullptr, 0);
    AppendFrame(stream, 1080, "hello", 6);

    for (size_t chunk : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        FrameReader reader;
        std::vector<std::pair<uint16_t, std::string>> seen;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            size_t n = std::min(chunk, stream.size() - at);
            reader.Feed(reinterpret_cast<const uint8_t*>(stream.data() + at), n);
            Frame frame;
            while (reader.Next(frame) == FrameReader::Result::Frame)
                seen.emplace_back(frame.type, std::string(reinterpret_cast<const char*>(frame.data), frame.length));
        }
        ASSERT_EQ(seen.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(seen[0].first, 1065);
        EXPECT_EQ(seen[0].second, std::string("\x99\0\0\0", 4));
        EXPECT_EQ(seen[1].first, 1055);
        EXPECT_TRUE(seen[1].second.empty());
        EXPECT_EQ(seen[2].second, std::string("hello\0", 6));
        EXPECT_EQ(reader.Held(), 0u);
    }
}

TEST(FrameReader, AnnouncedLengthDecidesOversize)
{
    struct Case {
        uint16_t length;
        FrameReader::Result expected;
    } cases[] = {
        {2048, FrameReader::Result::NeedMore}, // legal, body still missing
        {2049, FrameReader::Result::Oversize},
        {0xFFFF, FrameReader::Result::Oversize},
    };
    for (const Case& c : cases) {
        FrameReader reader;
        std::string header = Header(1010, c.length);
        reader.Feed(reinterpret_cast<const uint8_t*>(header.data()), header.size());
        Frame frame;
        EXPECT_EQ(reader.Next(frame), c.expected) << c.length;
    }
}

TEST(TextFields, TerminationIsCheckedWithinTheWidth)
{
    struct Case {
        const char* bytes;
        size_t width;
        bool terminated;
        const char* text;
    } cases[] = {
        {"abc\0zz", 6, true, "abc"},
        {"abcdef", 6, false, "abcdef"},
        {"\0bcdef", 6, true, ""},
        {"abcde\0", 6, true, "abcde"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTerminatedText(c.bytes, c.width), c.terminated) << c.text;
        EXPECT_EQ(FieldText(c.bytes, c.width), c.text);
    }

    char field[6];
    std::memset(field, 'x', sizeof field);
    SetFieldText(field, sizeof field, "too long for it");
    EXPECT_TRUE(IsTerminatedText(field, sizeof field));
    EXPECT_EQ(FieldText(field, sizeof field), "too l");
}

TEST(FileTime, SplitsIntoLowAndHighWords)
{
    // 1970-01-01 in FILETIME ticks, the well-known constant.
    FILETIME_RAW raw = ToFileTimeRaw(116444736000000000ULL);
    EXPECT_EQ(raw.low, 0xD53E8000u);
    EXPECT_EQ(raw.high, 0x019DB1DEu);
    EXPECT_GT(FileTimeNow(), 116444736000000000ULL);
}

TEST(LoginThrottle, BlocksAfterRepeatedFailuresOnlyForThePenalty)
{
    using namespace std::chrono;
    LoginThrottle throttle(3, seconds(60), seconds(30));
    LoginThrottle::Clock::time_point t0{};
    const uint32_t address = 0x0100007F;
    const uint32_t other = 0x0200007F;

    throttle.RecordFailure(address, t0);
    throttle.RecordFailure(address, t0 + seconds(1));
    EXPECT_FALSE(throttle.Blocked(address, t0 + seconds(2)));
    throttle.RecordFailure(address, t0 + seconds(2));
    EXPECT_TRUE(throttle.Blocked(address, t0 + seconds(3)));
    EXPECT_FALSE(throttle.Blocked(other, t0 + seconds(3)));
    EXPECT_FALSE(throttle.Blocked(address, t0 + seconds(33)));

    // Failures spread wider than the window never add up.
    throttle.RecordFailure(other, t0);
    throttle.RecordFailure(other, t0 + seconds(40));
    throttle.RecordFailure(other, t0 + seconds(70));
    EXPECT_FALSE(throttle.Blocked(other, t0 + seconds(71)));

    throttle.Prune(t0 + seconds(500));
    EXPECT_FALSE(throttle.Blocked(address, t0 + seconds(500)));
}

TEST(OutputQueue, StoredMessageCountsOnlyWhenFullySent)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    UniqueFd writer(pair[0]), reader(pair[1]);

    OutputQueue queue;
    std::string big(2000, 'm');
    std::vector<int64_t> delivered;
    // Far more than a socket buffer holds, so the last messages must wait.
    for (int64_t id = 1; id <= 2000; ++id) {
        queue.AppendFrame(1330, big.data(), big.size());
        queue.MarkStoredMessage(id);
    }
    EXPECT_EQ(queue.Flush(writer.Get(), delivered), OutputQueue::FlushResult::WouldBlock);
    ASSERT_FALSE(delivered.empty());
    ASSERT_LT(delivered.size(), 2000u);
    size_t sentBytes = 2000 * (big.size() + 4) - queue.Pending();
    EXPECT_EQ(delivered.size(), sentBytes / (big.size() + 4)) << "a half-sent message was counted";
    EXPECT_EQ(delivered.back(), static_cast<int64_t>(delivered.size()));

    char sink[65536];
    while (queue.Pending() > 0) {
        while (read(reader.Get(), sink, sizeof sink) > 0) {
        }
        queue.Flush(writer.Get(), delivered);
    }
    EXPECT_EQ(delivered.size(), 2000u);
}
