// One client connection and where it stands in the session.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "OutputQueue.h"
#include "UniqueFd.h"
#include "Wire.h"
#include "records.h"

struct Session {
    using Clock = std::chrono::steady_clock;

    uint64_t id = 0;               // never reused, so late hash results find no stranger
    UniqueFd socket;
    uint32_t address = 0;          // peer IPv4, network byte order
    FrameReader input;
    OutputQueue output;
    Clock::time_point connectedAt;
    Clock::time_point lastHeard;
    uint32_t watchedEvents = 0;    // what epoll currently reports for it
    bool closing = false;

    bool versionAccepted = false;
    uint32_t user = 0;             // the logged-in account, 0 before login

    // A password job is out: input waits so requests keep their order.
    bool awaitingHash = false;
    uint32_t pendingLogin = 0;
    std::unique_ptr<USER_INFO_STRUCT> pendingSignup;

    // Stored messages for this user: all up to lastQueuedMessage are in the
    // output queue; `backlog` says more may wait in the store.
    int64_t lastQueuedMessage = 0;
    bool backlog = false;
};
