// One line of the server list, built on the window thread from a finished
// query, and the figures the window prints for it. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "StatusReply.h"

// 9999 milliseconds stands for "no answer" everywhere in the scanner.
const unsigned long kNoAnswerPing = 9999;

// What a query thread learnt about one server.
struct QueryOutcome {
    const char* address;
    int port;
    uint32_t ipAddress;  // network order
    unsigned long ping;
    int lost;
    const char* reply;
    size_t replySize;
};

struct ServerRow {
    std::string address;
    std::string name;
    std::string map;   // empty when none
    std::string game;  // empty when none
    uint32_t ipAddress;
    unsigned long ping;
    int maxClients;
    int playerCount;
    int port;
    int lost;
    std::vector<PlayerEntry> players;
    std::vector<RuleEntry> rules;

    bool answered() const { return ping != kNoAnswerPing; }
};

ServerRow buildServerRow(const QueryOutcome& outcome);

// "%.0f%%" of lost / requests.
std::string lossText(int lost, int requests);
// Whole percent of the listed lines done, at most 100; 0 for an empty list.
int progressPercent(int updated, int timedOut, int lines);
