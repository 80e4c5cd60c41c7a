// Reading a Quake II status reply: the server info keys, the player lines and
// the rules with the decoded dmflags. Window-free, and it never reads past the
// bytes received, whatever a server sends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct PlayerEntry {
    char name[32];
    int frags;
    int ping;
};

struct RuleEntry {
    char key[100];
    char value[100];
};

class StatusReply {
public:
    // The reply text ends at the first zero byte or after size bytes.
    StatusReply(const char* bytes, size_t size);

    // The value of the first "\key" in the text (a longer key that begins
    // with it matches too); false when there is none.
    bool value(const char* key, std::string& out) const;
    std::vector<PlayerEntry> players() const;
    // The server info pairs in order, each "dmflags" followed by its 19 rows.
    std::vector<RuleEntry> rules() const;

private:
    const char* text_;
    size_t size_;
};

// The 19 rows that spell out a dmflags value.
void appendDmFlagRows(int dmflags, std::vector<RuleEntry>& rules);
