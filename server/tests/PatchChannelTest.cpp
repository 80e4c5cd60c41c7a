// The patch channel driven from the patcher's side over a socket pair.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "PatchChannel.h"
#include "UniqueFd.h"
#include "Wire.h"

namespace {

// Collects what the patcher side saw: the types of the two reply frames, the size carried in the
// second, every byte read after the last request, and whether ServePatchConnection returned true.
struct Exchange {
    std::vector<uint16_t> types;  // messages received before the archive
    uint32_t announced = 0;
    std::string archive;
    bool served = false;
};

// The ASSERT_EQ inside this void helper ends only the helper on a short write; the calling test
// goes on and fails later.
void SendFrame(int fd, uint16_t type, const void* payload, size_t length)
{
    std::string out;
    AppendFrame(out, type, payload, length);
    ASSERT_EQ(write(fd, out.data(), out.size()), ssize_t(out.size()));
}

// Reads exactly `count` bytes or until the end.
std::string ReadBytes(int fd, size_t count)
{
    std::string bytes;
    char piece[4096];
    // Stops early on end of stream or on an error, so a result shorter than `count` means the peer
    // closed its end.
    while (bytes.size() < count) {
        ssize_t got = read(fd, piece, std::min(sizeof piece, count - bytes.size()));
        if (got <= 0)
            break;
        bytes.append(piece, size_t(got));
    }
    return bytes;
}

uint16_t TypeOf(const std::string& header)
{
    // The type sits little-endian in the first two header bytes: bytes 0x2E, 0x04 give 0x042E,
    // which is 1070.
    return uint16_t(uint8_t(header[0]) | uint8_t(header[1]) << 8);
}

// The server side runs on its own thread against the other end of the pair, while this thread
// plays the patcher. It sends 1065 with the build and reads a 4-byte header, sends 1080 and reads
// 8 bytes, then sends 1100.
Exchange RunPatcher(const PatchOffer& offer, uint32_t patcherBuild)
{
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    UniqueFd patcher(fds[0]);
    Exchange exchange;
    std::thread server([&] {
        UniqueFd end(fds[1]);
        std::string why;
        exchange.served = ServePatchConnection(end.Get(), offer, why);
    });
    // The build goes out as four raw bytes in host order.
    SendFrame(patcher.Get(), 1065, &patcherBuild, 4);
    exchange.types.push_back(TypeOf(ReadBytes(patcher.Get(), 4)));
    SendFrame(patcher.Get(), 1080, nullptr, 0);
    std::string size = ReadBytes(patcher.Get(), 8);
    exchange.types.push_back(TypeOf(size));
    // Bytes 4 to 7 of the second reply hold the announced archive size.
    exchange.announced = ReadU32(reinterpret_cast<const uint8_t*>(size.data() + 4));
    SendFrame(patcher.Get(), 1100, nullptr, 0);
    // Joining first means ServePatchConnection has returned and `end` is closed, so the read below
    // ends at end of stream.
    server.join();
    // Asking for one byte more than announced shows that nothing beyond the announced size was
    // sent.
    exchange.archive = ReadBytes(patcher.Get(), exchange.announced + 1);
    return exchange;
}

}  // namespace

// The first two cases differ only in the current build. An equal build is answered with 1070 and a
// different one with 1075. A current build of 0 also gets 1070. When the announced size is
// 1048576, only the bytes held arrive. When it is 4, only the first 4 bytes of the archive arrive.
TEST(PatchChannel, ExchangesInOrder)
{
    const std::string archive = "PK\x03\x04 archive bytes";
    struct Case {
        uint32_t patcherBuild, currentBuild, announced;
        uint16_t answer;
        std::string sent;
    } cases[] = {
        {37, 37, uint32_t(archive.size()), 1070, archive},
        {37, 38, uint32_t(archive.size()), 1075, archive},
        {37, 0, 1048576, 1070, archive},  // announced more than held: ends short
        {37, 0, 4, 1070, archive.substr(0, 4)},
    };
    for (const Case& c : cases) {
        // The aggregate order is archive bytes, announced size, current build.
        PatchOffer offer{std::vector<uint8_t>(archive.begin(), archive.end()), c.announced, c.currentBuild};
        Exchange exchange = RunPatcher(offer, c.patcherBuild);
        EXPECT_TRUE(exchange.served);
        EXPECT_EQ(exchange.types, (std::vector<uint16_t>{c.answer, 1090}));
        EXPECT_EQ(exchange.announced, c.announced);
        EXPECT_EQ(exchange.archive, c.sent);
    }
}

// No thread is needed here: the 1100 frame is already buffered in the pair before
// ServePatchConnection reads it on this thread.
TEST(PatchChannel, OutOfOrderMessageEndsTheExchange)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    UniqueFd patcher(fds[0]);
    UniqueFd server(fds[1]);
    SendFrame(patcher.Get(), 1100, nullptr, 0);
    std::string why;
    PatchOffer offer;
    EXPECT_FALSE(ServePatchConnection(server.Get(), offer, why));
    EXPECT_EQ(why, "message 1100 instead of 1065");
}
