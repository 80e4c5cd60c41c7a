/*
 * Keeps one entry per user in an ordered map, each call replacing the last. Changes therefore
 * lists users in ascending order, and LoginSessions lists only sessions still online.
 */
#include "PresenceBatch.h"

void PresenceBatch::Online(uint32_t user, uint32_t address, uint64_t session)
{
    byUser_[user] = {{user, true, address}, session};
}

void PresenceBatch::Offline(uint32_t user)
{
    // Online(7, …, s) followed by Offline(7) leaves only the logout, and s is no longer reported.
    byUser_[user] = {{user, false, 0}, 0};
}

std::vector<PresenceChange> PresenceBatch::Changes() const
{
    std::vector<PresenceChange> changes;
    changes.reserve(byUser_.size());
    for (const auto& entry : byUser_)
        changes.push_back(entry.second.change);
    return changes;
}

std::vector<uint64_t> PresenceBatch::LoginSessions() const
{
    std::vector<uint64_t> sessions;
    for (const auto& entry : byUser_) {
        if (entry.second.change.online)
            sessions.push_back(entry.second.session);
    }
    return sessions;
}
