/*
 * Keeps the addressee's answer as it arrives: a lone zero byte completes it at once, otherwise it
 * fills up to the 250-byte field.
 */
#include "PeerReply.h"

#include <algorithm>

size_t PeerReply::Room() const
{
    return Complete() ? 0 : AWAY_TEXT_FIELD - bytes_.size();
}

void PeerReply::Add(const char* bytes, size_t count)
{
    bytes_.append(bytes, std::min(count, Room()));
}

bool PeerReply::Complete() const
{
    return Answered() && (bytes_[0] == '\0' || bytes_.size() >= AWAY_TEXT_FIELD);
}

std::string PeerReply::AwayText() const
{
    return bytes_.substr(0, bytes_.find('\0'));
}
