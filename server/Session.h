// One client connection and where it stands in the session.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "OutputQueue.h"
#include "UniqueFd.h"
#include "Wire.h"
#include "records.h"

struct Session {
    using Clock = std::chrono::steady_clock;

    uint64_t id = 0;  // never reused, so late hash results find no stranger
    UniqueFd socket;
    uint32_t address = 0;  // peer IPv4, network byte order
    FrameReader input;
    OutputQueue output;
    Clock::time_point connectedAt;
    Clock::time_point lastHeard;
    uint32_t watchedEvents = 0;  // what epoll currently reports for it
    bool closing = false;
    // Replaced by a newer login: reads no more, and closes for this reason
    // once the round has sent what it queued for it (its own login's answer
    // among it).
    const char* closesAfterRound = nullptr;
    bool sendQueued = false;  // in the list of what the round's end sends

    bool versionAccepted = false;
    uint32_t user = 0;  // the logged-in account, 0 before login

    // A password job is out, or waits for room among its address's: input
    // waits so requests keep their order.
    bool awaitingHash = false;
    uint32_t pendingLogin = 0;
    std::string pendingPassword;  // until its check starts
    bool pendingPasswordValid = false;
    std::unique_ptr<USER_INFO_STRUCT> pendingSignup;

    // Stored messages for this user: all up to lastQueuedMessage are in the
    // output queue; `backlog` says more may wait in the store.
    int64_t lastQueuedMessage = 0;
    bool backlog = false;
    // Sent on this connection and not yet acknowledged, by the number the
    // SERVER_EVENT frame carries: the store's id of each.
    std::unordered_map<uint32_t, int64_t> unacknowledged;
};
