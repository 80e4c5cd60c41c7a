// The logins and logouts of one round: only the last word on each user is
// written, in ascending order of number, and only logins that stand wait
// for the store.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PresenceBatch.h"

namespace {
// One entry the case expects from Changes(), compared field by field with the PresenceChange at
// the same index; a logout expects address 0.
struct Expected {
    uint32_t user;
    bool online;
    uint32_t address;
};

// The round runs on a fresh batch. The changes must come in ascending user number, and
// loginSessions must list only the sessions of logins still standing when the round ends.
struct Case {
    const char* name;
    std::function<void(PresenceBatch&)> round;
    std::vector<Expected> changes;
    std::vector<uint64_t> loginSessions;
};

TEST(PresenceBatchTest, TheLastWordOnEachUserIsWrittenInOrderOfNumber)
{
    const Case cases[] = {
        {"a login", [](PresenceBatch& b) { b.Online(7, 0x0100007F, 21); }, {{7, true, 0x0100007F}}, {21}},
        {"a logout", [](PresenceBatch& b) { b.Offline(7); }, {{7, false, 0}}, {}},
        {"a login that ended in the same round",
         [](PresenceBatch& b) {
             // Online then Offline in one round leaves only the logout, and session 21 no longer
             // waits for the store.
             b.Online(7, 0x0100007F, 21);
             b.Offline(7);
         },
         {{7, false, 0}},
         {}},
        {"an older session replaced by a newer login",
         [](PresenceBatch& b) {
             // Offline then Online keeps the login: its new address is written and session 22
             // waits.
             b.Offline(7);
             b.Online(7, 0x0200007F, 22);
         },
         {{7, true, 0x0200007F}},
         {22}},
        {"two logins of one user",
         [](PresenceBatch& b) {
             // The second login overrides the first, so session 21 drops out and only 22 is
             // listed.
             b.Online(7, 0x0100007F, 21);
             b.Online(7, 0x0200007F, 22);
         },
         {{7, true, 0x0200007F}},
         {22}},
        {"several users, not in order",
         [](PresenceBatch& b) {
             // Calls arrive as 900, 12, 7 but are expected as 7, 12, 900; user 12 logged out, so
             // only sessions 21 and 23 remain.
             b.Online(900, 0x0300007F, 23);
             b.Offline(12);
             b.Online(7, 0x0100007F, 21);
         },
         {{7, true, 0x0100007F}, {12, false, 0}, {900, true, 0x0300007F}},
         {21, 23}},
    };
    for (const Case& c : cases) {
        PresenceBatch batch;
        c.round(batch);
        std::vector<PresenceChange> changes = batch.Changes();
        // ASSERT stops this case on a size mismatch, so the indexing below stays within both
        // vectors.
        ASSERT_EQ(changes.size(), c.changes.size()) << c.name;
        for (size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].user, c.changes[i].user) << c.name;
            EXPECT_EQ(changes[i].online, c.changes[i].online) << c.name;
            EXPECT_EQ(changes[i].address, c.changes[i].address) << c.name;
        }
        EXPECT_EQ(batch.LoginSessions(), c.loginSessions) << c.name;
        // After its results are read, the batch must be empty again once cleared.
        batch.Clear();
        EXPECT_TRUE(batch.Empty()) << c.name;
    }
}
}  // namespace
