// The fixed-size records that cross deliverables, the wire and the disk.
// Every offset is part of the contract with stored files and other clients,
// so each record is packed and its size and key offsets are checked here.
// No windows.h: the server builds against this header too.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A FILETIME as it lies in memory: 100 ns ticks since 1601, low word first.
struct FILETIME_RAW {
    uint32_t low;
    uint32_t high;
};

struct USER_INFO_STRUCT {
    uint32_t userNumber;  // 0 while an account is being registered
    char email[51];
    char nickname[21];
    char firstName[26];
    char lastName[26];
    char password[10];
    uint8_t padding[2];
    int32_t zipCode;
    int16_t areaCode;
    char city[31];
    char state[31];
    char country[31];
    char phone[21];
    char webPage[76];
    int16_t gender;  // 0 not specified, 1 male, 2 female
    int16_t age;
    uint32_t address;       // IPv4, network byte order (in_addr)
    uint8_t reserved[260];  // carried unchanged, zero in records we build
};

// The public front of USER_INFO_STRUCT: search request and results, user info.
struct SEARCH_INFO_STRUCT {
    uint32_t userNumber;
    char email[51];
    char nickname[21];
    char firstName[26];
    char lastName[26];
};

struct IP_INFO_STRUCT {
    uint32_t userNumber;
    uint32_t address;  // in_addr
};

struct GAME_INFO {
    uint32_t serverAddress;  // in_addr, network byte order
    int32_t serverPort;      // host byte order
    char serverName[100];
    char mapName[100];
    char gameName[100];
    int32_t ping;  // 9999 when the server did not answer
    int32_t maxPlayers;
    int32_t players;
};

// Starts every event block; the payload follows directly.
struct EventHeader {
    uint16_t type;
    uint16_t length;  // payload bytes; the block is length + 16 long
    uint32_t sender;
    FILETIME_RAW time;
};

// The framing header in front of every server, peer and patch message.
struct PacketHeader {
    uint16_t type;
    uint16_t length;
};

enum : int {
    PACKET_MAX_PAYLOAD = 2048,
    EVENT_MAX_STORED_PAYLOAD = 2000,  // a stored block claiming more is corrupt
};

struct PACKET_DATA {
    uint16_t type;
    uint16_t length;
    char data[PACKET_MAX_PAYLOAD];
};

#pragma pack(pop)

static_assert(sizeof(FILETIME_RAW) == 8, "FILETIME layout");
static_assert(sizeof(USER_INFO_STRUCT) == 604, "USER_INFO_STRUCT size");
static_assert(offsetof(USER_INFO_STRUCT, email) == 4, "email offset");
static_assert(offsetof(USER_INFO_STRUCT, nickname) == 55, "nickname offset");
static_assert(offsetof(USER_INFO_STRUCT, firstName) == 76, "firstName offset");
static_assert(offsetof(USER_INFO_STRUCT, lastName) == 102, "lastName offset");
static_assert(offsetof(USER_INFO_STRUCT, password) == 128, "password offset");
static_assert(offsetof(USER_INFO_STRUCT, zipCode) == 140, "zipCode offset");
static_assert(offsetof(USER_INFO_STRUCT, areaCode) == 144, "areaCode offset");
static_assert(offsetof(USER_INFO_STRUCT, city) == 146, "city offset");
static_assert(offsetof(USER_INFO_STRUCT, state) == 177, "state offset");
static_assert(offsetof(USER_INFO_STRUCT, country) == 208, "country offset");
static_assert(offsetof(USER_INFO_STRUCT, phone) == 239, "phone offset");
static_assert(offsetof(USER_INFO_STRUCT, webPage) == 260, "webPage offset");
static_assert(offsetof(USER_INFO_STRUCT, gender) == 336, "gender offset");
static_assert(offsetof(USER_INFO_STRUCT, age) == 338, "age offset");
static_assert(offsetof(USER_INFO_STRUCT, address) == 340, "address offset");
static_assert(offsetof(USER_INFO_STRUCT, reserved) == 344, "reserved offset");
static_assert(sizeof(SEARCH_INFO_STRUCT) == 128, "SEARCH_INFO_STRUCT size");
static_assert(offsetof(SEARCH_INFO_STRUCT, lastName) == 102, "search lastName offset");
static_assert(sizeof(IP_INFO_STRUCT) == 8, "IP_INFO_STRUCT size");
static_assert(sizeof(GAME_INFO) == 320, "GAME_INFO size");
static_assert(offsetof(GAME_INFO, serverName) == 8, "serverName offset");
static_assert(offsetof(GAME_INFO, mapName) == 108, "mapName offset");
static_assert(offsetof(GAME_INFO, gameName) == 208, "gameName offset");
static_assert(offsetof(GAME_INFO, ping) == 308, "ping offset");
static_assert(offsetof(GAME_INFO, players) == 316, "players offset");
static_assert(sizeof(EventHeader) == 16, "EventHeader size");
static_assert(offsetof(EventHeader, sender) == 4, "sender offset");
static_assert(offsetof(EventHeader, time) == 8, "time offset");
static_assert(sizeof(PacketHeader) == 4, "PacketHeader size");
static_assert(sizeof(PACKET_DATA) == 2052, "PACKET_DATA size");
static_assert(offsetof(PACKET_DATA, data) == 4, "PACKET_DATA data offset");
