// The window-free pieces: framing, text fields, and the arithmetic of the
// login throttle and the quotas.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoginThrottle.h"
#include "Quotas.h"
#include "Wire.h"

namespace {
// Builds a bare header for a frame with no body, then writes `length` over the two bytes at offset
// 2 in host byte order, so the header can announce a body that never follows.
std::string Header(uint16_t type, uint16_t length)
{
    std::string bytes;
    AppendFrame(bytes, type, nullptr, 0);
    std::memcpy(&bytes[2], &length, 2);
    return bytes;
}
}  // namespace

// The same three frames are fed 1, 3 and 7 bytes at a time and then all at once; every split must
// give the same frames in order and leave nothing held.
TEST(FrameReader, CutsFramesWhateverTheChunking)
{
    std::string stream;
    // The body has embedded zero bytes, so its length is passed explicitly rather than taken from
    // the literal.
    AppendFrame(stream, 1065, "\x99\0\0\0", 4);
    AppendFrame(stream, 1055, nullptr, 0);
    // Six bytes are sent for five letters, so the terminating zero travels as part of the body, as
    // the check on the third frame expects.
    AppendFrame(stream, 1080, "hello", 6);

    for (size_t chunk : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        FrameReader reader;
        std::vector<std::pair<uint16_t, std::string>> seen;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            // The last chunk is cut short when the stream length is not a multiple of `chunk`.
            size_t n = std::min(chunk, stream.size() - at);
            reader.Feed(reinterpret_cast<const uint8_t*>(stream.data() + at), n);
            Frame frame;
            // One feed can complete several frames (the whole-stream case completes all three) or
            // none, so frames are drained until Next stops reporting one.
            while (reader.Next(frame) == FrameReader::Result::Frame)
                seen.emplace_back(frame.type, std::string(reinterpret_cast<const char*>(frame.data), frame.length));
        }
        ASSERT_EQ(seen.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(seen[0].first, 1065);
        EXPECT_EQ(seen[0].second, std::string("\x99\0\0\0", 4));
        EXPECT_EQ(seen[1].first, 1055);
        EXPECT_TRUE(seen[1].second.empty());
        EXPECT_EQ(seen[2].second, std::string("hello\0", 6));
        // Nothing held after the last frame shows no partial header or body bytes were left
        // behind.
        EXPECT_EQ(reader.Held(), 0u);
    }
}

// Oversize is decided from the header alone, before any body arrives: an announced 2048 is
// accepted and merely waits for its body, while 2049 and above are refused at once.
TEST(FrameReader, AnnouncedLengthDecidesOversize)
{
    struct Case {
        uint16_t length;
        FrameReader::Result expected;
    } cases[] = {
        {2048, FrameReader::Result::NeedMore},  // legal, body still missing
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

// A field counts as terminated only when a zero byte lies inside `width`; FieldText returns the
// bytes up to that zero, or all `width` bytes when there is none, as the "abcdef" case shows.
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
    // The field is first filled with 'x' so the check proves SetFieldText writes its own
    // terminator: a width of 6 keeps 5 characters, "too l", and then a zero.
    SetFieldText(field, sizeof field, "too long for it");
    EXPECT_TRUE(IsTerminatedText(field, sizeof field));
    EXPECT_EQ(FieldText(field, sizeof field), "too l");
}

TEST(FileTime, SplitsIntoLowAndHighWords)
{
    // 1970-01-01 in FILETIME ticks, the well-known constant.
    FILETIME_RAW raw = ToFileTimeRaw(116444736000000000ULL);
    // `low` holds the bottom 32 bits of the tick count and `high` holds the top 32.
    EXPECT_EQ(raw.low, 0xD53E8000u);
    EXPECT_EQ(raw.high, 0x019DB1DEu);
    // This only checks that the current time comes out in the same tick scale and later than the
    // constant.
    EXPECT_GT(FileTimeNow(), 116444736000000000ULL);
}

// The throttle is built with 3, 60 s and 30 s, which the cases read as: three guesses outstanding
// or wrong, a 60-second window, and a hold of about 30 seconds. Pending guesses already use up
// tries, so a fourth guess gets Wait until outcomes are known.
TEST(LoginThrottle, CountsGuessesWhenMadeAndGivesBackTheRightOnes)
{
    using namespace std::chrono;
    using Guess = LoginThrottle::Guess;
    const uint32_t address = 0x0100007F;
    const uint32_t other = 0x0200007F;
    // One step: at second `at`, `who` guesses (expecting `outcome`), or
    // with `resolve` set, one of its guesses proves right or wrong.
    struct Step {
        int at;
        uint32_t who;
        Guess outcome;
        const char* resolve = nullptr;  // "right", "wrong"
    };
    struct Case {
        const char* why;
        std::vector<Step> steps;
    } cases[] = {
        {"three wrong guesses, then held for the penalty",
         {{0, address, Guess::Counted},
          {0, address, Guess::Counted, "wrong"},
          {1, address, Guess::Counted},
          {1, address, Guess::Counted, "wrong"},
          {2, address, Guess::Counted},
          {2, address, Guess::Counted, "wrong"},
          {3, address, Guess::Refused},
          {3, other, Guess::Counted},
          {32, address, Guess::Refused},
          {34, address, Guess::Counted}}},
        {"guesses at once get the same three tries, the fourth waits for their outcome",
         {{0, address, Guess::Counted},
          {0, address, Guess::Counted},
          {0, address, Guess::Counted},
          {0, address, Guess::Wait},
          {0, address, Guess::Counted, "wrong"},
          {0, address, Guess::Wait},
          {0, address, Guess::Counted, "wrong"},
          {0, address, Guess::Counted, "wrong"},
          {0, address, Guess::Refused}}},
        {"a right guess is given back, so good logins never add up",
         {{0, address, Guess::Counted},
          {0, address, Guess::Counted},
          {0, address, Guess::Counted},
          {0, address, Guess::Wait},
          {0, address, Guess::Counted, "right"},
          {0, address, Guess::Counted},
          {1, address, Guess::Counted, "right"},
          {1, address, Guess::Counted, "right"},
          {1, address, Guess::Counted, "right"},
          {1, address, Guess::Counted},
          {1, address, Guess::Counted}}},
        {"guesses spread wider than the window never add up",
         {{0, other, Guess::Counted},
          {0, other, Guess::Counted, "wrong"},
          {40, other, Guess::Counted},
          {40, other, Guess::Counted, "wrong"},
          {70, other, Guess::Counted},
          {70, other, Guess::Counted, "wrong"},
          {71, other, Guess::Counted}}},
    };
    for (const Case& c : cases) {
        LoginThrottle throttle(3, seconds(60), seconds(30));
        // Times are offsets from the clock's zero point, so the test never depends on the real
        // clock.
        LoginThrottle::Clock::time_point t0{};
        int index = 0;
        for (const Step& step : c.steps) {
            // A resolve step ignores `at` and names only the address, not a particular guess, and
            // its outcome is not checked.
            if (step.resolve)
                throttle.Resolve(step.who, std::string(step.resolve) == "right");
            else
                EXPECT_EQ(throttle.TryGuess(step.who, t0 + seconds(step.at)), step.outcome)
                    << c.why << ", step " << index;
            ++index;
        }
    }
}

TEST(LoginThrottle, PruneForgetsOnlyWhatIsOver)
{
    using namespace std::chrono;
    LoginThrottle throttle(1, seconds(60), seconds(30));
    LoginThrottle::Clock::time_point t0{};
    EXPECT_EQ(throttle.TryGuess(7, t0), LoginThrottle::Guess::Counted);
    throttle.Prune(t0 + seconds(500));  // still being checked: kept
    EXPECT_EQ(throttle.TryGuess(7, t0 + seconds(500)), LoginThrottle::Guess::Counted) << "a new window";
    // With a limit of 1, the guess made at 500 is still unresolved, so another guess must wait.
    EXPECT_EQ(throttle.TryGuess(7, t0 + seconds(500)), LoginThrottle::Guess::Wait);
    throttle.Resolve(7, false);
    throttle.Resolve(7, false);
    // Two wrong outcomes against a limit of 1 put the address on hold.
    EXPECT_EQ(throttle.TryGuess(7, t0 + seconds(501)), LoginThrottle::Guess::Refused);
    // By 900 both the window and the hold are over, so Prune may drop the entry and the next guess
    // starts afresh.
    throttle.Prune(t0 + seconds(900));
    EXPECT_EQ(throttle.TryGuess(7, t0 + seconds(900)), LoginThrottle::Guess::Counted);
}

// Each key's count is capped at the constructor's limit. Give lowers a count and does nothing for
// a key at zero, and a limit of 0 refuses every take.
TEST(Quotas, HeldCountKeepsEachKeyWithinItsLimit)
{
    HeldCount held(2);
    EXPECT_TRUE(held.TryTake(1));
    EXPECT_TRUE(held.TryTake(1));
    EXPECT_FALSE(held.TryTake(1));
    EXPECT_TRUE(held.TryTake(2)) << "another key has its own share";
    held.Give(1);
    EXPECT_EQ(held.Held(1), 1);
    EXPECT_TRUE(held.TryTake(1));
    held.Give(3);  // never taken: nothing happens
    EXPECT_EQ(held.Held(3), 0);
    EXPECT_FALSE(HeldCount(0).TryTake(1));
}

// A key's window opens at its first take and lasts one hour. The take at exactly 60 minutes
// succeeds, so a window covers [start, start + 1 h).
TEST(Quotas, WindowCountOpensANewWindowWhenTheOldOneIsOver)
{
    using namespace std::chrono;
    WindowCount count(2, hours(1));
    WindowCount::Clock::time_point t0{};
    EXPECT_TRUE(count.TryTake(9, t0));
    EXPECT_TRUE(count.TryTake(9, t0 + minutes(30)));
    EXPECT_FALSE(count.TryTake(9, t0 + minutes(59)));
    EXPECT_TRUE(count.TryTake(8, t0 + minutes(59)));
    // This shows the hour is measured from the first take at t0 and not from the take at 30
    // minutes.
    EXPECT_TRUE(count.TryTake(9, t0 + minutes(60)));
    count.Prune(t0 + hours(3));
    EXPECT_TRUE(count.TryTake(9, t0 + hours(3)));
}
