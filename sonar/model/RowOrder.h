// The ascending orders of the scanner's three lists. A result below zero puts
// the first before the second; descending order is the result negated.
// Window-free.
#pragma once

#include "ServerRow.h"

enum ServerColumn {
    SERVER_NAME,
    SERVER_PING,
    SERVER_ADDRESS,
    SERVER_PORT,
    SERVER_MAP,
    SERVER_PLAYERS,
    SERVER_GAME,
    SERVER_LOSS,
};

// False for Port and PLoss, whose clicks store the column but keep the order.
bool serverColumnSorts(int column);
int compareServers(const ServerRow& a, const ServerRow& b, int column);
int comparePlayers(const PlayerEntry& a, const PlayerEntry& b, int column);
int compareRules(const RuleEntry& a, const RuleEntry& b, int column);

// The dotted form of an address in network order.
std::string dottedAddress(uint32_t address);
