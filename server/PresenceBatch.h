// Logins and logouts of one round of the event loop. The store records them
// together in one transaction at the end of the round, and only then does a
// client hear that its login succeeded: a storm of logins (a node starting
// again, thousands of clients coming back) costs one commit per round, not
// two per client.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Storage.h"

class PresenceBatch {
public:
    // `session` logged `user` in from `address`.
    void Online(uint32_t user, uint32_t address, uint64_t session);
    // `user` left this node: its presence here ends.
    void Offline(uint32_t user);
    bool Empty() const { return byUser_.empty(); }

    // Where each user stands at the end of the round, by ascending number
    // (so nodes writing at once take the rows' locks in the same order).
    std::vector<PresenceChange> Changes() const;
    // The sessions whose login waits for the store.
    std::vector<uint64_t> LoginSessions() const;

    void Clear() { byUser_.clear(); }

private:
    struct Latest {
        PresenceChange change;
        uint64_t session = 0;  // 0 when the user went offline
    };
    std::map<uint32_t, Latest> byUser_;  // only the last word on each user counts
};
