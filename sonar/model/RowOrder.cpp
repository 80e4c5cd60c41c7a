// Orders of the scanner's lists. Texts compare without regard to case; ties
// fall back to the server name so the order is stable from scan to scan.
#include "RowOrder.h"

#include <strings.h>

namespace {

int byText(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str());
}

template <typename T>
int byValue(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Rows that have the thing first, then the thing itself, then the name.
int present(bool a, bool b)
{
    // A row that has the thing gets -1 against one that lacks it, since !true is false, which is
    // less than true.
    return byValue(!a, !b);
}

std::string blankedAddress(uint32_t address)
{
    // Dots become spaces before the text comparison, so "10 0 0 1" sorts before "9 0 0 1" because
    // '1' is less than '9'.
    std::string text = dottedAddress(address);
    for (char& c : text)
        c = c == '.' ? ' ' : c;
    return text;
}

int firstOf(int a, int b)
{
    return a != 0 ? a : b;
}

}  // namespace

std::string dottedAddress(uint32_t address)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

bool serverColumnSorts(int column)
{
    return column != SERVER_PORT && column != SERVER_LOSS;
}

int compareServers(const ServerRow& a, const ServerRow& b, int column)
{
    // Computed for every column as the last tie-break of each order.
    int name = byText(a.name, b.name);
    switch (column) {
    case SERVER_NAME:
        return firstOf(present(a.answered(), b.answered()), name);
    case SERVER_PING:
        return firstOf(byValue(a.ping, b.ping), name);
    case SERVER_ADDRESS:
        return firstOf(byText(blankedAddress(a.ipAddress), blankedAddress(b.ipAddress)), name);
    case SERVER_MAP:
        return firstOf(present(!a.map.empty(), !b.map.empty()), firstOf(byText(a.map, b.map), name));
    case SERVER_PLAYERS:
        // The counts are swapped, so more players come first in ascending order: 12 against 3
        // gives byValue(3, 12) = -1.
        return firstOf(present(a.answered(), b.answered()), firstOf(byValue(b.playerCount, a.playerCount), name));
    case SERVER_GAME:
        return firstOf(present(!a.game.empty(), !b.game.empty()), firstOf(byText(a.game, b.game), name));
    // Port, loss and any unknown column compare all rows equal.
    default:
        return 0;
    }
}

int comparePlayers(const PlayerEntry& a, const PlayerEntry& b, int column)
{
    int name = strcasecmp(a.name, b.name);
    if (column == 1)
        return firstOf(byValue(a.frags, b.frags), name);
    if (column == 2)
        return firstOf(byValue(a.ping, b.ping), name);
    return name;
}

int compareRules(const RuleEntry& a, const RuleEntry& b, int column)
{
    // Rules have no tie-break: equal keys, or equal values in column 1, compare 0.
    return column == 1 ? strcasecmp(a.value, b.value) : strcasecmp(a.key, b.key);
}
