// The error texts of the error boxes: full, bare and unknown codes.
#include "winsock_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks WinsockErrorText against a table. Codes with a description give "NAME (Description.)" and
// some codes give a bare name. Every other code, including 0, a negative one and numbers the table
// does not hold, gives "Undefined Error Code".
TEST(WinsockErrorText, Table)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {10004, "WSAEINTR (Interrupted function call.)"},
        {10061, "WSAECONNREFUSED (Connection refused.)"},
        {11004, "WSANO_DATA (Valid name, no data record of requested type.)"},
        {10009, "WSAEBADF"},
        {10071, "WSAEREMOTE"},
        {0, "Undefined Error Code"},
        {10000, "Undefined Error Code"},
        {10005, "Undefined Error Code"},
        {11005, "Undefined Error Code"},
        {-1, "Undefined Error Code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(WinsockErrorText(c.code)), c.text) << c.code;
}

}  // namespace
