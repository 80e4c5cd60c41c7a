// An in-process nuvd on a free loopback port with its own database, and a
// blocking test client that speaks the server channel over a real socket.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Server.h"
#include "codes.h"
#include "UniqueFd.h"

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs a Server on its own thread until destroyed.
class RunningServer {
public:
    explicit RunningServer(const ServerConfig& config);
    ~RunningServer();
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;
    uint16_t Port() const { return server_->Port(); }

private:
    std::unique_ptr<Server> server_;
    std::thread thread_;
};

struct Message {
    uint16_t type = 0;
    std::vector<uint8_t> payload;
};

class TestClient {
public:
    // `source`: the local IPv4 address to connect from (host byte order),
    // so a test can be several client addresses; 0 lets the system pick.
    explicit TestClient(uint16_t port, uint32_t source = 0);

    void Send(uint16_t type, const void* payload, size_t length);
    void Send(uint16_t type) { Send(type, nullptr, 0); }
    template <typename Record>
    void SendRecord(uint16_t type, const Record& record)
    {
        Send(type, &record, sizeof record);
    }
    void SendRaw(const void* bytes, size_t length);

    // The next message, or nothing when the server closed the connection
    // (or said nothing for several seconds).
    std::optional<Message> Receive();
    // True when something has arrived that Receive would read at once.
    bool HasData();
    // True when the server closes the connection, skipping what it still sends.
    bool WaitForClose();

    // Version 153 then login; the code of the server's answer.
    uint16_t Login(uint32_t number, const std::string& password);
    void CheckVersion();

private:
    bool ReadExactly(void* out, size_t length);
    UniqueFd socket_;
};

// Accounts made straight in the store before a server opens it.
uint32_t MakeAccount(const StorageOptions& storage, const std::string& password, const std::string& nick = "",
                     const std::string& email = "", uint32_t number = 0);
// `count` accounts that share one last name and nothing else.
void MakeNamesakes(const StorageOptions& storage, const std::string& lastName, int count);

// A stamp far from any real clock (the year 1845): the server keeps its own.
constexpr uint64_t kFarOffStamp = 0x0111111111111111ull;

// A SERVER_RELAY request: the addressee, then an event block whose header
// claims what the caller says.
std::vector<uint8_t> RelayRequest(uint32_t addressee, uint16_t type, const std::string& payload, uint16_t claimedLength,
                                  uint32_t claimedSender, uint64_t stamp = kFarOffStamp);
// A well-formed request whose event names `sender`, as an honest client's does.
std::vector<uint8_t> TextRelay(uint32_t sender, uint32_t addressee, const std::string& text,
                               uint16_t type = EVENT_MESSAGE);

std::string PayloadText(const Message& message);
uint32_t PayloadU32(const Message& message, size_t offset = 0);
