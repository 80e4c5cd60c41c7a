// The chat's peer payloads and routing, from bytes laid out by hand.
#include <gtest/gtest.h>

#include <string>

#include "HotKeyGate.h"
#include "PeerMessages.h"
#include "codes.h"

namespace {

// Turns each int into one char, so byte values up to 0xFF and embedded zero bytes can be written
// inline; a string built from a literal would stop at its first NUL.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// A key payload is a 4-byte little-endian count, the text, its NUL and four zero bytes, so the
// text "a" gives 4 + 1 + 1 + 4 = 10 bytes.
TEST(KeyPayload, BuildsCountTextNulAndFourSpareBytes)
{
    EXPECT_EQ(Bytes({1, 0, 0, 0, 'a', 0, 0, 0, 0, 0}), BuildKeyPayload(1, "a"));
    // An empty text still gets its NUL: 4 + 0 + 1 + 4 = 9 bytes.
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}), BuildKeyPayload(0, ""));
    // The longest allowed text gives 2040 bytes, which under the 4 + text + 1 + 4 layout means
    // MAX_KEY_TEXT is 2031.
    EXPECT_EQ(static_cast<size_t>(2040), BuildKeyPayload(1, std::string(MAX_KEY_TEXT, 'x')).size());
}

TEST(KeyPayload, ParsesGoodAndRejectsBadInput)
{
    struct Case {
        const char* name;
        std::string payload;
        bool valid;
        uint32_t count;
        std::string text;
    };
    // On input the spare bytes are optional, but the count and a NUL inside the payload are
    // required; the last two cases have a terminated text and are still rejected for their count.
    const Case cases[] = {
        {"one key", Bytes({1, 0, 0, 0, 'a', 0, 0, 0, 0, 0}), true, 1, "a"},
        {"no character", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}), true, 0, ""},
        {"paste", BuildKeyPayload(1, "hello world"), true, 1, "hello world"},
        {"spare bytes missing", Bytes({2, 0, 0, 0, 'e', 0}), true, 2, "e"},
        {"text stops at first NUL", Bytes({1, 0, 0, 0, 'a', 0, 'b', 0}), true, 1, "a"},
        {"empty", "", false, 0, ""},
        {"count cut short", Bytes({1, 0, 0}), false, 0, ""},
        {"count only", Bytes({1, 0, 0, 0}), false, 0, ""},
        {"unterminated", Bytes({1, 0, 0, 0, 'a', 'b', 'c'}), false, 0, ""},
        {"count beyond payload", Bytes({0x10, 0x27, 0, 0, 'a', 0, 0, 0, 0, 0}), false, 0, ""},
        {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}), false, 0, ""},
    };
    for (const Case& c : cases) {
        // Preset values show that a rejected payload leaves the output text unchanged.
        KeyStroke key = {99, "untouched"};
        EXPECT_EQ(c.valid, ParseKeyPayload(c.payload.data(), c.payload.size(), &key)) << c.name;
        if (c.valid) {
            EXPECT_EQ(c.count, key.count) << c.name;
            EXPECT_EQ(c.text, key.text) << c.name;
        } else {
            EXPECT_EQ("untouched", key.text) << c.name;
        }
    }
}

TEST(KeyPayload, ParserNeverReadsPastTheGivenLength)
{
    // The text's NUL lies just past the stated length: it must not count.
    const std::string buffer = Bytes({1, 0, 0, 0, 'a', 'b', 0});
    KeyStroke key;
    // Passing size - 1 leaves the NUL at index 6 outside the range, so "ab" has no terminator
    // within it.
    EXPECT_FALSE(ParseKeyPayload(buffer.data(), buffer.size() - 1, &key));
}

TEST(KeyPayload, ReceiverEffectByFirstCharacterAndCount)
{
    struct Case {
        KeyStroke key;
        KeyEffect effect;
    };
    // A leading backspace deletes and a leading carriage return starts a line, whatever follows; a
    // count of 0, or a count of 2 with an ordinary character, does nothing.
    const Case cases[] = {
        {{1, "a"}, KeyEffect::Append},       {{1, "pasted text"}, KeyEffect::Append},
        {{0, ""}, KeyEffect::None},          {{2, "`"}, KeyEffect::None},
        {{1, "\b"}, KeyEffect::DeleteLast},  {{1, "\bxyz"}, KeyEffect::DeleteLast},
        {{2, "\b"}, KeyEffect::DeleteLast},  {{1, "\r"}, KeyEffect::NewLine},
        {{1, "\rline"}, KeyEffect::NewLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.effect, EffectOf(c.key)) << c.key.text;
}

TEST(InviteSubject, TakesTheTextUpToItsNulOrThePayloadEnd)
{
    struct Case {
        const char* name;
        std::string payload;
        uint16_t length;
        std::string subject;
    };
    const Case cases[] = {
        {"terminated", std::string("Quake tonight?\0", 15), 15, "Quake tonight?"},
        {"empty", std::string(1, '\0'), 1, ""},
        {"no payload", "", 0, ""},
        {"unterminated", "abcdef", 4, "abcd"},
        {"NUL early", std::string("ab\0cd\0", 6), 6, "ab"},
    };
    for (const Case& c : cases) {
        // An invite is read from a whole block: type and length little-endian in bytes 0 to 3,
        // zeros up to byte 16, then the payload from offset 16.
        std::string block(16, '\0');
        block[0] = static_cast<char>(PEER_CHAT_INVITE & 0xFF);
        block[1] = static_cast<char>(PEER_CHAT_INVITE >> 8);
        block[2] = static_cast<char>(c.length & 0xFF);
        block[3] = static_cast<char>(c.length >> 8);
        block += c.payload;
        // The stated length bounds the subject, so "abcdef" with length 4 gives "abcd" with no NUL
        // needed.
        EXPECT_EQ(c.subject, InviteSubject(block.data())) << c.name;
    }
}

TEST(PeerRouting, EveryTypeGoesToItsWindowMessage)
{
    struct Case {
        uint16_t type;
        PeerRoute route;
    };
    // Numbers outside the listed types, such as 0, 100, 1316 and 65535, are dropped, as are
    // invites, file offers and game info requests.
    const Case cases[] = {
        {PEER_FILE_DECLINE, PeerRoute::Reply},
        {PEER_FILE_ACCEPT, PeerRoute::Reply},
        {PEER_CHAT_DECLINE, PeerRoute::Reply},
        {PEER_CHAT_ACCEPT, PeerRoute::Reply},
        {PEER_KEY, PeerRoute::Notice},
        {PEER_AWAY, PeerRoute::Notice},
        {PEER_BACK, PeerRoute::Notice},
        {PEER_BEEP, PeerRoute::Notice},
        {PEER_SLEEP, PeerRoute::Notice},
        {PEER_FILE_HEADER, PeerRoute::Transfer},
        {PEER_FILE_BLOCK, PeerRoute::Transfer},
        {PEER_FILE_LAST, PeerRoute::Transfer},
        {PEER_FILE_SKIP, PeerRoute::Transfer},
        {PEER_FILE_INFO, PeerRoute::Transfer},
        {PEER_ALL_SENT, PeerRoute::Transfer},
        {PEER_LIST_REQUEST, PeerRoute::Transfer},
        {PEER_FILE_ERROR, PeerRoute::Transfer},
        {PEER_CHAT_INVITE, PeerRoute::Drop},
        {PEER_FILE_OFFER, PeerRoute::Drop},
        {PEER_GAME_INFO_REQUEST, PeerRoute::Drop},
        {0, PeerRoute::Drop},
        {100, PeerRoute::Drop},
        {1316, PeerRoute::Drop},
        {65535, PeerRoute::Drop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.route, RouteOf(c.type)) << c.type;
}

TEST(HotKeyGate, AtMostOneHotKeyInAnyTwoSeconds)
{
    struct Press {
        uint32_t at;
        bool fires;
    };
    // Each press is measured from the last press that fired: 7000 is exactly 2000 ms after 5000,
    // 8500 only 1500 after 7000, and 9000 is 2000 after 7000.
    const Press presses[] = {
        {5000, true}, {5001, false}, {6999, false}, {7000, true}, {8500, false}, {9000, true},
    };
    HotKeyGate gate;
    for (const Press& p : presses)
        EXPECT_EQ(p.fires, gate.TryFire(p.at)) << p.at;
}

TEST(HotKeyGate, FirstPressFiresAndTickWrapIsHandled)
{
    HotKeyGate gate;
    // A fresh gate fires even at tick 0.
    EXPECT_TRUE(gate.TryFire(0));
    HotKeyGate wrapping;
    EXPECT_TRUE(wrapping.TryFire(0xFFFFFF00u));
    EXPECT_FALSE(wrapping.TryFire(0x00000100u));  // 512 ms later
    // 0x800 is 0x900 = 2304 ms after the last firing press, past the 2000 ms gap.
    EXPECT_TRUE(wrapping.TryFire(0x00000800u));
}

}  // namespace
