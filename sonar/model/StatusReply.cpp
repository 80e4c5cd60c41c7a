// Reading a Quake II status reply. The search for a key starts at the second
// byte, as servers put no key in the first.
#include "StatusReply.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Only the first 30 characters of a player line are read, so a long name is cut.
const size_t kPlayerLineUsed = 30;
const size_t kRuleTextKept = 99;

struct DmFlagName {
    int bit;
    const char* key;
};

// Bit 65536 has no row.
const DmFlagName kDmFlagNames[] = {
    {1, "DMFlags:No Health"},        {2, "DMFlags:Allow Powerups"},     {4, "DMFlags:Weapons Stay"},
    {8, "DMFlags:No Falling"},       {16, "DMFlags:Instant Powerups"},  {32, "DMFlags:Same Map"},
    {64, "DMFlags:Teams by Skin"},   {128, "DMFlags:Teams by Model"},   {256, "DMFlags:No Friendly Fire"},
    {512, "DMFlags:Spawn Farthest"}, {1024, "DMFlags:Force Respawn"},   {2048, "DMFlags:No Armor"},
    {4096, "DMFlags:Allow Exit"},    {8192, "DMFlags:Infinite Ammo"},   {16384, "DMFlags:Quad Drop"},
    {32768, "DMFlags:Fixed FOV"},    {131072, "DMFlags:CTF ForceJoin"}, {262144, "DMFlags:Armor Protect"},
    {524288, "DMFlags:CTF No Tech"},
};

bool endsField(char c)
{
    return c == '\\' || c == '\n';
}

// Copies text[from, end of field) into out, keeping at most limit characters;
// returns the index of the character that ended the field.
size_t copyField(const char* text, size_t size, size_t from, char* out, size_t limit)
{
    size_t kept = 0;
    size_t at = from;
    // Characters past limit are skipped, not copied, so the returned index is always the end of
    // the whole field; out needs limit + 1 bytes.
    for (; at < size && !endsField(text[at]); ++at) {
        if (kept < limit)
            out[kept++] = text[at];
    }
    out[kept] = '\0';
    return at;
}

void copyBounded(char* out, size_t room, const char* text)
{
    // room must be at least 1; longer text is cut to room - 1 characters.
    strncpy(out, text, room - 1);
    out[room - 1] = '\0';
}

PlayerEntry readPlayerLine(const char* line, size_t length)
{
    std::string fields[3];
    int field = 0;
    size_t used = length < kPlayerLineUsed ? length : kPlayerLineUsed;
    for (size_t i = 0; i < used; ++i) {
        char c = line[i];
        // The first two spaces move to the ping and then the name field, and each such space is
        // kept in the new field, which atoi skips for ping; later spaces stay in the name and
        // quotes are dropped.
        if (c == ' ' && field < 2)
            ++field;
        if (c != '"')
            fields[field] += c;
    }
    PlayerEntry player;
    player.frags = atoi(fields[0].c_str());
    player.ping = atoi(fields[1].c_str());
    copyBounded(player.name, sizeof player.name, fields[2].c_str());
    return player;
}

}  // namespace

// size_ stops at the first zero byte, so the zeroed rest of the reply buffer is never read; a null
// bytes pointer gives an empty reply.
StatusReply::StatusReply(const char* bytes, size_t size) : text_(bytes), size_(bytes ? strnlen(bytes, size) : 0)
{
}

bool StatusReply::value(const char* key, std::string& out) const
{
    size_t keyLength = strlen(key);
    // A key counts only right after a backslash, and the first match in the text wins.
    for (size_t at = 1; at + 1 + keyLength <= size_; ++at) {
        if (text_[at] != '\\' || memcmp(text_ + at + 1, key, keyLength) != 0)
            continue;
        // The value starts one byte past the key and runs to the next backslash, newline or end:
        // "maxclients" in "\hostname\Arena\maxclients\8" gives "8". A key at the very end gives an
        // empty value yet returns true.
        size_t begin = at + 1 + keyLength + 1;
        size_t end = begin;
        while (end < size_ && !endsField(text_[end]))
            ++end;
        out.assign(text_ + (begin < size_ ? begin : size_), begin < end ? end - begin : 0);
        return true;
    }
    return false;
}

std::vector<PlayerEntry> StatusReply::players() const
{
    std::vector<PlayerEntry> players;
    int headerLinesLeft = 2;
    size_t lineStart = 0;
    for (size_t at = 0; at < size_; ++at) {
        if (text_[at] != '\n')
            continue;
        // The first two newline-ended lines are skipped; every later newline ends one player, so a
        // last line without a newline is not read.
        if (headerLinesLeft > 0)
            --headerLinesLeft;
        else
            players.push_back(readPlayerLine(text_ + lineStart, at - lineStart));
        lineStart = at + 1;
    }
    return players;
}

// Only the server info line holds rules: a backslash in a player's name must
// not turn into one.
std::vector<RuleEntry> StatusReply::rules() const
{
    std::vector<RuleEntry> rules;
    const char* first = static_cast<const char*>(memchr(text_, '\\', size_));
    size_t at = first ? static_cast<size_t>(first - text_) : size_;
    // The loop stops at the first field not ended by a backslash, such as one ended by a newline.
    while (at < size_ && text_[at] == '\\') {
        RuleEntry rule;
        at = copyField(text_, size_, at + 1, rule.key, kRuleTextKept);
        rule.value[0] = '\0';
        if (at < size_ && text_[at] == '\\')
            at = copyField(text_, size_, at + 1, rule.value, kRuleTextKept);
        rules.push_back(rule);
        if (strcasecmp(rule.key, "dmflags") == 0)
            appendDmFlagRows(atoi(rule.value), rules);
    }
    return rules;
}

void appendDmFlagRows(int dmflags, std::vector<RuleEntry>& rules)
{
    // Every table entry adds one row, 19 in all, whatever the value.
    for (const DmFlagName& flag : kDmFlagNames) {
        RuleEntry row;
        copyBounded(row.key, sizeof row.key, flag.key);
        copyBounded(row.value, sizeof row.value, (dmflags & flag.bit) ? "On" : "Off");
        rules.push_back(row);
    }
}
