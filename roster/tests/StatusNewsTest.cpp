// What contacts hear of the own status: every change is told to each of
// them at once with the status itself, and each ping carries it too, so
// that Away, N/A or a game never shows as plain Online for a minute.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "RosterFixture.h"

namespace {

const unsigned long OWN = 5;
const uint16_t PING_ONLINE = 1000, PING_OFFLINE = 1010, PING_REQUEST = 1020;

class StatusNews : public RosterDll {
protected:
    // The contact's address as the server gives it.
    void placeAt(uint32_t number, uint32_t address)
    {
        IP_INFO_STRUCT where = {number, address};
        get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo")(&where);
    }
    void statusChange(bool online) { get<void (*)(unsigned long, bool)>("DU_StatusChange")(OWN, online); }
    // Drops what came so far (the pings of adding and placing contacts).
    void drain(PingCatcher& pings)
    {
        PingCatcher::Seen seen;
        while (pings.next(300, &seen)) {}
    }
};

TEST_F(StatusNews, EveryChangeIsToldAtOnceWithTheStatus)
{
    PingCatcher pings;
    ASSERT_TRUE(pings.bound());
    loadWith({Record(42, "alpha")});
    placeAt(42, pings.address());
    drain(pings);
    const struct {
        const char* name;
        unsigned own;
        bool online;
        uint16_t code, status;
    } cases[] = {
        {"away", 400, true, PING_ONLINE, 400},   {"n/a", 500, true, PING_ONLINE, 500},
        {"quake2", 600, true, PING_ONLINE, 600}, {"subspace", 615, true, PING_ONLINE, 615},
        {"online", 300, true, PING_ONLINE, 300}, {"offline", 100, false, PING_OFFLINE, 0},
    };
    for (const auto& c : cases) {
        window.ownStatus = c.own;
        statusChange(c.online);
        PingCatcher::Seen seen = {};
        ASSERT_TRUE(pings.next(5000, &seen)) << c.name;
        EXPECT_EQ(c.code, seen.code) << c.name;
        EXPECT_EQ(c.status, seen.status) << c.name;
        EXPECT_EQ(OWN, seen.sender) << c.name;
        EXPECT_EQ(42u, seen.target) << c.name;
    }
}

// A contact that missed an announcement learns the truth from the next
// ping; a status that is no connected one is not told.
TEST_F(StatusNews, PingsCarryTheOwnStatus)
{
    PingCatcher pings;
    ASSERT_TRUE(pings.bound());
    load();
    const struct {
        unsigned own;
        uint16_t carried;
    } cases[] = {{500, 500}, {615, 615}, {200, 0}, {70000, 0}};
    uint32_t number = 60;
    for (const auto& c : cases) {
        window.ownStatus = c.own;
        addUser(Record(++number, "new"), false);
        placeAt(number, pings.address());
        PingCatcher::Seen seen = {};
        ASSERT_TRUE(pings.next(5000, &seen)) << c.own;
        EXPECT_EQ(PING_REQUEST, seen.code) << c.own;
        EXPECT_EQ(c.carried, seen.status) << c.own;
        EXPECT_EQ(number, seen.target) << c.own;
    }
}

}  // namespace
