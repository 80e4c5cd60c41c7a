#include "ContactListMaker.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "records.h"

namespace {

// A fixed generator: every run and every round sorts the same file.
class Scrambler {
public:
    uint32_t next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    uint32_t state_ = 12345;
};

// Mixed case, so that the case folding of the order is exercised; the
// number at the end keeps nicknames distinct.
void FillNickname(Scrambler& random, int index, char (&nickname)[21])
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int letters = 3 + static_cast<int>(random.next() % 10);
    int at = 0;
    for (; at < letters; ++at)
        nickname[at] = LETTERS[random.next() % (sizeof LETTERS - 1)];
    std::snprintf(nickname + at, sizeof nickname - at, "%d", index);
}

}  // namespace

bool WriteContactList(const char* path, int count)
{
    Scrambler random;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        USER_INFO_STRUCT info = {};
        info.userNumber = 100000 + static_cast<uint32_t>(i) * 3;
        FillNickname(random, i, info.nickname);
        std::snprintf(info.email, sizeof info.email, "%s@example.com", info.nickname);
        info.address = 0x010200c0;  // 192.0.2.1: nothing answers there
        bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    }
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return whole;
}
