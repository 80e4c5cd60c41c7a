// The received message window: what it shows, that it keeps its own copy of
// the record, that bad blocks are shown safely, and that the event goes back
// to the contact list exactly once however the window closes.
#include <cstring>
#include <functional>
#include <string>

#include "CourierRes.h"
#include "courier.h"
#include "CourierTestSupport.h"
#include "facade.h"

namespace {

using namespace std::string_literals;

const FILETIME kSentAt = {0x12345678, 0x01D5A000};
void* const kEvent = reinterpret_cast<void*>(0x5150);

std::string Header(uint16_t type, uint16_t length)
{
    EventHeader header = {type, length, 4321, {kSentAt.dwLowDateTime, kSentAt.dwHighDateTime}};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string MessageBlock(uint16_t type, const std::string& text)
{
    return Header(type, static_cast<uint16_t>(text.size() + 1)) + text + '\0';
}

USER_INFO_STRUCT Ann()
{
    USER_INFO_STRUCT user = {};
    user.userNumber = 4321;
    strcpy(user.nickname, "Ann");
    return user;
}

GOT_MSG_INFO_STRUCT InfoFor(char* block)
{
    GOT_MSG_INFO_STRUCT info = {};
    info.event = kEvent;
    info.user = Ann();
    info.userStatus = 300;
    info.ownNumber = 1234;
    info.eventData = block;
    return info;
}

HWND ShownWindow()
{
    const std::vector<HWND> windows = ThreadWindows("NUVGotMsg");
    return windows.size() == 1 ? windows[0] : nullptr;
}

// Shows the block as the contact list does, then spoils the record, which
// is the caller's; returns the window shown, null when there is none.
HWND Show(char* block)
{
    GOT_MSG_INFO_STRUCT info = InfoFor(block);
    DM_Show(&info, kEvent);
    memset(&info, 0xCC, sizeof info);
    return ShownWindow();
}

HWND ShowMessage(uint16_t type, const std::string& text)
{
    std::string block = MessageBlock(type, text);
    return Show(&block[0]);
}

// A block whose last byte is the last readable byte of its memory: reading
// one byte past it faults.
class GuardedBlock {
public:
    explicit GuardedBlock(const std::string& bytes)
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const SIZE_T page = system.dwPageSize;
        base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + page, page, PAGE_NOACCESS, &old);
        data_ = base_ + page - bytes.size();
        memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBlock() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    char* Data() const { return data_; }

private:
    char* base_;
    char* data_;
};

class ShowWindowTest : public CourierTest {};

TEST_F(ShowWindowTest, ShowsTheMessageAndReleasesItOnceWhenClosed)
{
    const struct {
        const char* name;
        std::function<void(HWND)> close;
    } ways[] = {
        {"Close button", [](HWND window) { Click(window, IDCANCEL); }},
        {"WM_CLOSE", [](HWND window) { SendMessageA(window, WM_CLOSE, 0, 0); }},
    };
    char sentAt[DW_FORMAT_FT_SIZE] = "";
    DW_FormatFT(kSentAt, sentAt);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        killed.clear();
        HWND window = ShowMessage(1060, "Hello\nworld");
        ASSERT_TRUE(window);
        EXPECT_EQ("(NUV) Message from Ann (4321)", WindowText(window));
        EXPECT_EQ("From: Ann (NUV# 4321)", ItemText(window, IDT_SHOW_FROM));
        EXPECT_EQ("Time: "s + sentAt, ItemText(window, IDT_SHOW_TIME));
        EXPECT_EQ("Hello\r\nworld", ItemText(window, IDE_SHOW_TEXT));
        EXPECT_TRUE(killed.empty());

        way.close(window);
        PumpPending();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(std::vector<void*>{kEvent}, killed);
    }
}

TEST_F(ShowWindowTest, SystemMessageSaysSoInItsTitle)
{
    HWND window = ShowMessage(1340, "Server going down");
    ASSERT_TRUE(window);
    EXPECT_EQ("(NUV) System Message from Ann (4321)", WindowText(window));
    EXPECT_EQ("Server going down", ItemText(window, IDE_SHOW_TEXT));
}

// The record is the caller's: the window must have its own copy to reply.
TEST_F(ShowWindowTest, ReplyAddressesTheSenderAfterTheRecordIsGone)
{
    HWND window = ShowMessage(1060, "Ping?");
    ASSERT_TRUE(window);

    Click(window, IDB_SHOW_REPLY);
    const std::vector<HWND> compose = ThreadWindows("NUVSendMsg");
    ASSERT_EQ(1u, compose.size());
    EXPECT_EQ("(NUV) Send Message To: Ann (4321)", WindowText(compose[0]));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(killed.empty());
}

TEST_F(ShowWindowTest, BadBlocksAreShownSafely)
{
    const std::string unreadable = "(This message could not be read.)";
    const struct {
        const char* name;
        std::string block;
        std::string text;
    } cases[] = {
        {"text without NUL at the end of memory", Header(1060, 5) + "hello", "hello"},
        {"length over the bound, header only", Header(1060, 2001), unreadable},
        {"largest length, header only", Header(1060, 0xFFFF), unreadable},
        {"no payload", Header(1060, 0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        killed.clear();
        GuardedBlock block(c.block);
        HWND window = Show(block.Data());
        ASSERT_TRUE(window);
        EXPECT_EQ(c.text, ItemText(window, IDE_SHOW_TEXT));
        Click(window, IDCANCEL);
        EXPECT_EQ(std::vector<void*>{kEvent}, killed);
    }
}

TEST_F(ShowWindowTest, NothingToShowStillReleasesTheEvent)
{
    HWND window = Show(nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ("(This message could not be read.)", ItemText(window, IDE_SHOW_TEXT));
    Click(window, IDCANCEL);
    EXPECT_EQ(std::vector<void*>{kEvent}, killed);

    killed.clear();
    DM_Show(nullptr, kEvent);
    EXPECT_FALSE(ShownWindow());
    EXPECT_EQ(std::vector<void*>{kEvent}, killed);
}

// As when the contact list library is not loaded, or went while the window
// was open: nothing is released into it.
TEST_F(ShowWindowTest, WithoutTheTableEventsAreNotReleasedIntoIt)
{
    const DM_HOOKS noCalls = {};
    const struct {
        const char* name;
        const DM_HOOKS* hooks;
    } cases[] = {{"taken back", nullptr}, {"no release call", &noCalls}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = ShowMessage(1060, "Bye");
        ASSERT_TRUE(window);
        DM_SetHooks(c.hooks);
        Click(window, IDCANCEL);
        PumpPending();
        EXPECT_FALSE(IsWindow(window));
        DM_Show(nullptr, kEvent);
        EXPECT_TRUE(killed.empty());
    }
}

}  // namespace
