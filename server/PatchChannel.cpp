/*
 * Serves one patcher over a blocking socket in a fixed order. The patcher sends its version, gets
 * a self-update or client-update reply and acks it. It then gets the size as four little-endian
 * bytes, answers ready, and receives the raw archive. Expect takes frames from a FrameReader,
 * reading the socket only when no whole frame is buffered, and fails on any other type. SendFrame
 * builds each message in a string and SendAll loops over partial sends; every failure returns
 * false with a reason in why.
 */
#include "PatchChannel.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "Wire.h"
#include "codes.h"

namespace {

bool SendAll(int fd, const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        ssize_t sent = send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= size_t(sent);
    }
    return true;
}

bool SendFrame(int fd, uint16_t type, const void* payload, size_t length)
{
    std::string out;
    AppendFrame(out, type, payload, length);
    return SendAll(fd, out.data(), out.size());
}

// The next message the patcher sends, skipping none: the exchange has a fixed order.
bool Expect(int fd, FrameReader& reader, uint16_t type, Frame& frame, std::string& why)
{
    for (;;) {
        FrameReader::Result result = reader.Next(frame);
        if (result == FrameReader::Result::Frame) {
            if (frame.type == type)
                return true;
            why = "message " + std::to_string(frame.type) + " instead of " + std::to_string(type);
            return false;
        }
        if (result == FrameReader::Result::Oversize) {
            why = "oversized message";
            return false;
        }
        uint8_t bytes[2048];
        ssize_t count = recv(fd, bytes, sizeof bytes, 0);
        if (count < 0 && errno == EINTR)
            continue;
        // With a receive timeout set on the socket, recv reports EAGAIN once the patcher has
        // stayed silent that long.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            why = "silent too long while waiting for " + std::to_string(type);
            return false;
        }
        if (count <= 0) {
            why = "closed while waiting for " + std::to_string(type);
            return false;
        }
        reader.Feed(bytes, size_t(count));
    }
}

}  // namespace

bool ServePatchConnection(int fd, const PatchOffer& offer, std::string& why)
{
    FrameReader reader;
    Frame frame;
    if (!Expect(fd, reader, PATCH_VERSION, frame, why))
        return false;
    if (frame.length != 4) {
        why = "version of the wrong length";
        return false;
    }
    // A build below currentPatcherBuild gets PATCH_SELF_UPDATE; an equal or higher build gets the
    // client update.
    bool outOfDate = ReadU32(frame.data) < offer.currentPatcherBuild;
    if (!SendFrame(fd, outOfDate ? PATCH_SELF_UPDATE : PATCH_CLIENT_UPDATE, nullptr, 0) ||
        !Expect(fd, reader, PATCH_ACK, frame, why))
        return false;
    uint8_t size[4] = {uint8_t(offer.announcedSize), uint8_t(offer.announcedSize >> 8),
                       uint8_t(offer.announcedSize >> 16), uint8_t(offer.announcedSize >> 24)};
    if (!SendFrame(fd, PATCH_SIZE, size, sizeof size) || !Expect(fd, reader, PATCH_READY, frame, why))
        return false;
    // At most the archive is sent, so an announcedSize larger than the archive ends the transfer
    // short; for example, a 900-byte archive announced as 1000 sends 900 bytes.
    size_t length = std::min<size_t>(offer.archive.size(), offer.announcedSize);
    if (!SendAll(fd, offer.archive.data(), length)) {
        why = errno == EAGAIN || errno == EWOULDBLOCK ? "stopped reading during the archive"
                                                      : "closed during the archive";
        return false;
    }
    return true;
}
