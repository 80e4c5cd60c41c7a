// Message codes of every channel. The same number can mean different things
// on different channels, so each channel has its own enumeration.
#pragma once

#include <cstdint>

enum StatusCode : uint16_t {
    STATUS_OFFLINE = 100,
    STATUS_CONNECTING = 200,
    STATUS_ONLINE = 300,
    STATUS_AWAY = 400,
    STATUS_NA = 500,
    STATUS_QUAKE2 = 600,
    STATUS_QUAKE = 605,
    STATUS_UNREAL = 610,
    STATUS_SUBSPACE = 615,
    STATUS_TANARUS = 620,
    STATUS_FIRETEAM = 630,
};

inline bool IsConnectedStatus(unsigned status)
{
    return status >= STATUS_ONLINE;
}
inline bool IsPlayingStatus(unsigned status)
{
    return status >= STATUS_QUAKE2;
}

// Central server, TCP 2600.
enum ServerCode : uint16_t {
    SERVER_LOGIN = 1010,
    SERVER_LOGIN_REFUSED = 1015,
    SERVER_LOGIN_OK = 1020,
    SERVER_ADDRESS_REQUEST = 1045,
    SERVER_ADDRESS_INFO = 1050,
    SERVER_KEEPALIVE = 1055,
    SERVER_VERSION = 1065,
    SERVER_VERSION_OK = 1070,
    SERVER_VERSION_OLD = 1075,
    SERVER_TEXT = 1080,
    SERVER_USER_INFO_REQUEST = 1095,
    SERVER_USER_INFO = 1100,
    SERVER_SIGNUP = 1205,
    SERVER_SEARCH = 1230,
    SERVER_SEARCH_RESULT = 1235,
    SERVER_SEARCH_DONE = 1240,
    SERVER_EVENT = 1330,
    SERVER_NOTE = 1335,
    // Store and forward through nuvd: the client asks the server to relay
    // an event block to another user and hears whether it was accepted.
    SERVER_RELAY = 1400,
    SERVER_RELAY_RESULT = 1405,
    // The client has stored a relayed event (SERVER_EVENT) on disk; it names
    // the event by the four bytes after its header. Only then does the
    // server forget the message.
    SERVER_EVENT_RECEIVED = 1410,
    // Codes from the server that belong to the account wizards.
    SERVER_WIZARD_FIRST = 1200,
    SERVER_WIZARD_LAST = 1300,
};

// Patcher to patch server, TCP 2670.
enum PatchCode : uint16_t {
    PATCH_VERSION = 1065,  // patcher -> server: the patcher's build
    PATCH_CLIENT_UPDATE = 1070,
    PATCH_SELF_UPDATE = 1075,
    PATCH_ACK = 1080,    // patcher -> server: answer to 1070 or 1075
    PATCH_SIZE = 1090,   // server -> patcher: archive size
    PATCH_READY = 1100,  // patcher -> server: the raw archive may follow
};

// Client to client, TCP 2655.
enum PeerCode : uint16_t {
    PEER_CHAT_INVITE = 1115,
    PEER_FILE_OFFER = 1120,
    PEER_FILE_DECLINE = 1122,
    PEER_FILE_ACCEPT = 1124,
    PEER_CHAT_DECLINE = 1305,
    PEER_CHAT_ACCEPT = 1310,
    PEER_KEY = 1315,
    PEER_AWAY = 1320,
    PEER_BACK = 1325,
    PEER_BEEP = 1326,
    PEER_SLEEP = 1327,
    PEER_GAME_INFO_REQUEST = 1345,
    PEER_FILE_HEADER = 1355,
    PEER_FILE_BLOCK = 1360,
    PEER_FILE_LAST = 1365,
    PEER_FILE_SKIP = 1370,
    PEER_FILE_INFO = 1375,
    PEER_ALL_SENT = 1380,
    PEER_LIST_REQUEST = 1385,
    PEER_FILE_ERROR = 1390,
};

// The type of an event block.
enum EventCode : uint16_t {
    EVENT_MESSAGE = 1060,
    EVENT_CHAT_INVITE = 1115,
    EVENT_FILE_OFFER = 1120,
    EVENT_SYSTEM_MESSAGE = 1340,
    EVENT_GAME_INFO_REQUEST = 1345,
};

// Ping datagrams between clients.
enum PingCode : uint16_t {
    PING_ONLINE = 1000,
    PING_OFFLINE = 1010,
    PING_REQUEST = 1020,
    PING_ANSWER = 1025,
};

// Well-known ports: TCP for the server, the patch server and peer connections,
// UDP for the ping datagrams (on the peer port).
enum : uint16_t {
    PORT_SERVER = 2600,
    PORT_PEER = 2655,
    PORT_PATCH = 2670,
};
