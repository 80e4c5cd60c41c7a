// Every nuvd request handler, through a real session: a server runs on a
// loopback port for the whole fuzzing process, and each input is what one
// client sends before it shuts its sending half. The first byte chooses
// whether that client logs in first (as account 1000; account 1001 exists
// to be written to), so the handlers behind the login are reached as well.
// Each client comes from an address of its own, so failed logins of earlier
// inputs never throttle the next one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PasswordHasher.h"
#include "Storage.h"
#include "TestServer.h"
#include "Wire.h"
#include "codes.h"

namespace {

const char kPassword[] = "secret1";
const uint32_t kClientBuild = 153;

// The stored hash carries its own cost, so the fuzzing accounts use the
// cheapest one the library allows: a login then costs microseconds.
std::string CheapHash(const char* password)
{
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(encoded, password, std::strlen(password), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0)
        std::abort();
    return encoded;
}

class FuzzServer {
public:
    FuzzServer()
    {
        if (!PasswordHasher::Ready())
            std::abort();
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.port = 0;
        config.storage.database = folder_.File("nuvd.db");
        {
            std::unique_ptr<Storage> store = OpenStorage(config.storage);
            for (uint32_t number : {1000u, 1001u}) {
                USER_INFO_STRUCT profile{};
                SetFieldText(profile.nickname, sizeof profile.nickname, "fuzz" + std::to_string(number));
                store->Create(profile, CheapHash(kPassword), number);
            }
        }
        server_ = std::make_unique<RunningServer>(config);
    }
    uint16_t Port() const { return server_->Port(); }

private:
    TempDirectory folder_;
    std::unique_ptr<RunningServer> server_;
};

UniqueFd Connect(uint16_t port)
{
    static uint32_t nextSource = 0;
    UniqueFd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    timeval wait{2, 0};  // a guard against a hung server; the fuzzer reports it as a timeout
    setsockopt(client.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F010000u | (nextSource++ & 0xFFFFu));  // 127.1.x.y
    bind(client.Get(), reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(client.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
        std::abort();
    return client;
}

void SendAll(int fd, const void* bytes, size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t n = send(fd, at, length, MSG_NOSIGNAL);
        if (n <= 0)
            return;  // the server hung up: a verdict, not a fault
        at += n;
        length -= static_cast<size_t>(n);
    }
}

// Reads frames until one of `type` arrives; false when the server hung up.
bool AwaitFrame(int fd, uint16_t type)
{
    FrameReader reader;
    Frame frame;
    uint8_t chunk[4096];
    for (;;) {
        while (reader.Next(frame) == FrameReader::Result::Frame)
            if (frame.type == type)
                return true;
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        reader.Feed(chunk, static_cast<size_t>(n));
    }
}

void LogIn(int fd)
{
    std::string frames;
    AppendFrame(frames, SERVER_VERSION, &kClientBuild, sizeof kClientBuild);
    uint8_t login[16] = {};
    const uint32_t number = 1000;
    std::memcpy(login, &number, sizeof number);
    std::memcpy(login + 4, kPassword, std::strlen(kPassword));
    AppendFrame(frames, SERVER_LOGIN, login, sizeof login);
    SendAll(fd, frames.data(), frames.size());
    AwaitFrame(fd, SERVER_LOGIN_OK);
}

void DrainUntilClosed(int fd)
{
    char sink[65536];
    while (recv(fd, sink, sizeof sink, 0) > 0) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzServer server;
    if (size == 0)
        return 0;
    UniqueFd client = Connect(server.Port());
    if (data[0] & 1)
        LogIn(client.Get());
    SendAll(client.Get(), data + 1, size - 1);
    shutdown(client.Get(), SHUT_WR);
    DrainUntilClosed(client.Get());
    return 0;
}
