// One user on the contact list and the events he sent that are not shown yet.
// Window-free, so the list's rules can be tested natively as well.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "records.h"

// One received event. Owned by its contact's queue until shown, then by the
// library that shows it, which releases it with DU_KillEvent.
struct PendingEvent {
    // Copies the block and keeps one zero byte behind it, so a text payload
    // that lacks its NUL still ends inside the buffer.
    PendingEvent(const char* bytes, uint32_t length, FILETIME_RAW now, uint32_t eventSocket);
    virtual ~PendingEvent() = default;
    PendingEvent(const PendingEvent&) = delete;
    PendingEvent& operator=(const PendingEvent&) = delete;

    EventHeader header() const;

    std::unique_ptr<char[]> block;
    uint32_t blockLength;
    FILETIME_RAW receivedAt;
    uint32_t socket;  // 0 when none or once answered
};

struct Contact {
    explicit Contact(const USER_INFO_STRUCT& record) : info(record) {}
    virtual ~Contact() = default;
    Contact(const Contact&) = delete;
    Contact& operator=(const Contact&) = delete;

    uint32_t number() const { return info.userNumber; }
    bool online() const;

    bool hover = false;
    bool pressedHover = false;
    bool selected = false;
    bool temporary = false;
    bool answeredPing = false;
    USER_INFO_STRUCT info;
    std::unique_ptr<GAME_INFO> gameInfo;
    uint32_t pingSentAt = 0;
    uint32_t unansweredPings = 0;
    uint32_t lastPingMs = 0;
    uint16_t status = 100;
    bool blinkPhase = false;
    std::deque<std::unique_ptr<PendingEvent>> events;
    bool pingOnAddress = false;
    bool awayShown = false;
    // When the server was last asked for the address because the contact
    // announced itself from another one (PingBook).
    bool addressAsked = false;
    uint32_t addressAskedAt = 0;
};

// The nickname as stored, never read past its field even when unterminated.
std::string Nickname(const USER_INFO_STRUCT& info);
