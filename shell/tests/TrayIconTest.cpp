/*
 * Tests TrayLookFor, which turns a status code and a number into a tray icon name and tooltip.
 * Offline and connecting tips leave the number out, while every later listed status appends it in
 * brackets. Codes not in the table are refused.
 */
#include "TrayIcon.h"

#include <gtest/gtest.h>

TEST(TrayLook, IconAndTipPerStatus)
{
    struct Case {
        unsigned status;
        const char* icon;
        const char* tip;
    };
    const Case cases[] = {
        {100, "Off", "NUV (Offline)"},
        {200, "Off", "NUV (Connecting)"},
        {300, "On", "NUV (Online) [1234567]"},
        {400, "Away", "NUV (Away) [1234567]"},
        {500, "NA", "NUV (N/A) [1234567]"},
        {600, "Quake2", "NUV (Quake2) [1234567]"},
        {605, "Quake", "NUV (Quake) [1234567]"},
        {610, "Unreal", "NUV (Unreal) [1234567]"},
        {615, "Subspace", "NUV (Subspace) [1234567]"},
        {620, "Tanarus", "NUV (Tanarus) [1234567]"},
        {630, "Fireteam", "NUV (Fireteam) [1234567]"},
    };
    for (const Case& c : cases) {
        TrayLook look;
        ASSERT_TRUE(TrayLookFor(c.status, 1234567, look)) << c.status;
        EXPECT_STREQ(c.icon, look.icon) << c.status;
        EXPECT_EQ(c.tip, look.tip) << c.status;
    }
}

TEST(TrayLook, OtherStatusesLeaveTheIcon)
{
    // Zero and codes between or beyond the listed ones make TrayLookFor return false.
    for (unsigned status : {0u, 250u, 625u, 700u}) {
        TrayLook look;
        EXPECT_FALSE(TrayLookFor(status, 1, look)) << status;
    }
}
