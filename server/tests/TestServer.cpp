/*
 * Gives tests a temporary directory, a Server running on its own thread, and a blocking loopback
 * client that writes framed requests and reads framed answers. TestClient::Login runs the version
 * check first and then the login request, each reading one answer through Receive, which reads a
 * PacketHeader and then exactly header.length payload bytes. The free functions fill the store
 * directly before a server opens it, and build or read raw relay payloads.
 */
#include "TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "Storage.h"
#include "PasswordHasher.h"
#include "Wire.h"
#include "codes.h"

TempDirectory::TempDirectory()
{
    char pattern[] = "/tmp/nuvd-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the directory, so pattern then holds its
    // real name.
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDirectory::~TempDirectory()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

RunningServer::RunningServer(const ServerConfig& config)
    : server_(std::make_unique<Server>(config)), thread_([this] { server_->Run(); })
{
}

RunningServer::~RunningServer()
{
    // Run is expected to return after RequestStop; join waits for it, so the Server outlives its
    // thread.
    server_->RequestStop();
    thread_.join();
}

TestClient::TestClient(uint16_t port, uint32_t source) : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // A guard against a hung test, not a measurement.
    timeval wait{5, 0};
    // With a five-second receive timeout, recv fails instead of blocking, so Receive and
    // WaitForClose give up on a silent server.
    setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (source != 0) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source);
        // Port 0 in the zeroed address leaves the local port to the system; only the source
        // address is fixed.
        if (bind(socket_.Get(), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            throw std::runtime_error(std::string("bind: ") + std::strerror(errno));
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
        throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
}

void TestClient::Send(uint16_t type, const void* payload, size_t length)
{
    std::string frame;
    AppendFrame(frame, type, payload, length);
    SendRaw(frame.data(), frame.size());
}

void TestClient::SendRaw(const void* bytes, size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of
        // SIGPIPE ending the test program.
        ssize_t n = send(socket_.Get(), at, length, MSG_NOSIGNAL);
        if (n <= 0)
            return;  // the server may already have hung up; Receive tells
        at += n;
        length -= static_cast<size_t>(n);
    }
}

bool TestClient::ReadExactly(void* out, size_t length)
{
    char* at = static_cast<char*>(out);
    while (length > 0) {
        ssize_t n = recv(socket_.Get(), at, length, 0);
        // A signal interrupting recv is retried; any other error, a timeout included, counts as
        // failure below.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the server closed the connection before all requested bytes arrived.
        if (n <= 0)
            return false;
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<Message> TestClient::Receive()
{
    PacketHeader header;
    if (!ReadExactly(&header, sizeof header))
        return std::nullopt;
    Message message;
    message.type = header.type;
    // A header length of 0 leaves the payload empty, and ReadExactly then returns true at once.
    message.payload.resize(header.length);
    if (!ReadExactly(message.payload.data(), header.length))
        return std::nullopt;
    return message;
}

bool TestClient::HasData()
{
    pollfd ready{socket_.Get(), POLLIN, 0};
    // A zero timeout makes poll only look; a closed connection also counts, since its end is
    // readable.
    return poll(&ready, 1, 0) == 1;
}

bool TestClient::WaitForClose()
{
    char sink[65536];
    for (;;) {
        // Whatever the server still sends is read and thrown away until the connection ends or the
        // receive timeout hits.
        ssize_t n = recv(socket_.Get(), sink, sizeof sink, 0);
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
        if (n < 0 && errno != EINTR)
            return false;  // timed out: still open
    }
}

void TestClient::CheckVersion()
{
    // The client always announces build 153.
    uint32_t build = 153;
    SendRecord(SERVER_VERSION, build);
    std::optional<Message> answer = Receive();
    if (!answer || answer->type != SERVER_VERSION_OK)
        throw std::runtime_error("version not accepted");
}

uint16_t TestClient::Login(uint32_t number, const std::string& password)
{
    CheckVersion();
    // Login layout: the 4-byte account number in host byte order, then up to 12 password bytes,
    // zero-padded; longer passwords are cut to 12.
    uint8_t payload[16] = {};
    std::memcpy(payload, &number, 4);
    std::memcpy(payload + 4, password.data(), std::min<size_t>(password.size(), 12));
    Send(SERVER_LOGIN, payload, sizeof payload);
    std::optional<Message> answer = Receive();
    // 0 stands for "no answer" when the connection closed or timed out.
    return answer ? answer->type : 0;
}

uint32_t MakeAccount(const StorageOptions& storage, const std::string& password, const std::string& nick,
                     const std::string& email, uint32_t number)
{
    USER_INFO_STRUCT profile{};
    SetFieldText(profile.nickname, sizeof profile.nickname, nick);
    SetFieldText(profile.email, sizeof profile.email, email);
    // The password goes through PasswordHasher::Hash, so a server opening this store can check it
    // at login; the store is opened and closed on each call.
    return OpenStorage(storage)->Create(profile, PasswordHasher::Hash(password), number);
}

void MakeNamesakes(const StorageOptions& storage, const std::string& lastName, int count)
{
    std::unique_ptr<Storage> store = OpenStorage(storage);
    USER_INFO_STRUCT profile{};
    SetFieldText(profile.lastName, sizeof profile.lastName, lastName);
    // Number 0 lets the store number each account itself.
    for (int i = 0; i < count; ++i)
        store->Create(profile, "unused", 0);
}

std::vector<uint8_t> RelayRequest(uint32_t addressee, uint16_t type, const std::string& payload, uint16_t claimedLength,
                                  uint32_t claimedSender, uint64_t stamp)
{
    // Layout: 4-byte addressee, the EventHeader, then the payload; claimedLength and claimedSender
    // go into the header as given, even when they disagree with the payload.
    std::vector<uint8_t> bytes(4 + sizeof(EventHeader) + payload.size());
    EventHeader header{type, claimedLength, claimedSender, ToFileTimeRaw(stamp)};
    std::memcpy(bytes.data(), &addressee, 4);
    std::memcpy(bytes.data() + 4, &header, sizeof header);
    std::memcpy(bytes.data() + 4 + sizeof header, payload.data(), payload.size());
    return bytes;
}

std::vector<uint8_t> TextRelay(uint32_t sender, uint32_t addressee, const std::string& text, uint16_t type)
{
    // The claimed length counts the terminating NUL, as for "hi" with payload size 3.
    std::string payload = text + '\0';
    return RelayRequest(addressee, type, payload, static_cast<uint16_t>(payload.size()), sender);
}

std::string PayloadText(const Message& message)
{
    const char* text = reinterpret_cast<const char*>(message.payload.data());
    // strnlen stops at the first NUL or at the payload's end, so a payload without a terminator is
    // not read past.
    return std::string(text, strnlen(text, message.payload.size()));
}

uint32_t PayloadU32(const Message& message, size_t offset)
{
    // A payload shorter than offset plus 4 bytes throws instead of reading past its end.
    if (message.payload.size() < offset + 4)
        throw std::runtime_error("payload too short");
    return ReadU32(message.payload.data() + offset);
}
