// The link's receive area and its held sends over a real loopback
// connection: runs of messages remote larger than one read, messages split
// anywhere, a header no legal message has, and a batch that leaves at once;
// and the same runs taken one read per socket notice, as windows take them.
#include "SocketLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "WindowObject.h"
#include "conduit.h"
#include "frame.h"
#include "TestThread.h"
#include "loopback.h"

namespace {

std::string FrameOf(uint16_t type, const std::string& payload)
{
    std::string wire(FRAME_HEADER_SIZE + payload.size(), '\0');
    EncodeFrame(type, payload.data(), static_cast<int>(payload.size()), &wire[0]);
    return wire;
}

// A run of messages of every length, about `count` KB in all.
std::vector<std::pair<uint16_t, std::string>> MessageRun(int count)
{
    std::vector<std::pair<uint16_t, std::string>> run;
    for (int i = 0; i < count; ++i)
        run.emplace_back(
            static_cast<uint16_t>(1000 + i),
            std::string(static_cast<size_t>(i * 7) % (FRAME_MAX_PAYLOAD + 1), static_cast<char>('a' + i % 26)));
    return run;
}

std::string WireOf(const std::vector<std::pair<uint16_t, std::string>>& run)
{
    std::string wire;
    for (const auto& message : run)
        wire += FrameOf(message.first, message.second);
    return wire;
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

class Link : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DS_Init(1, 1));
        ASSERT_TRUE(ConnectedPair(remote, local));
        u_long nonBlocking = 1;
        ioctlsocket(local.get(), FIONBIO, &nonBlocking);
        link.setSocket(local.release());
    }
    void TearDown() override
    {
        link.close();
        remote.reset();
        WSACleanup();
    }

    // Every message the link gives out until the far side's bytes are used up.
    std::vector<std::pair<uint16_t, std::string>> ReceiveAll(size_t expected)
    {
        std::vector<std::pair<uint16_t, std::string>> got;
        PACKET_DATA message;
        for (int idle = 0; got.size() < expected && idle < 200;) {
            if (link.receive(&message)) {
                got.emplace_back(message.type, std::string(message.data, message.length));
                idle = 0;
            } else {
                Readable(link.socket(), 10);
                ++idle;
            }
        }
        return got;
    }

    OwnedSocket remote, local;
    SocketLink link{nullptr, 0, 0};
};

TEST_F(Link, RunsLargerThanOneReadComeOutWholeAndInOrder)
{
    // 300 messages of every length, about 300 KB in one go.
    const std::vector<std::pair<uint16_t, std::string>> sent = MessageRun(300);
    const std::string wire = WireOf(sent);
    TestThread writer([&] {
        ASSERT_EQ(static_cast<int>(wire.size()), send(remote.get(), wire.data(), static_cast<int>(wire.size()), 0));
    });
    EXPECT_EQ(sent, ReceiveAll(sent.size()));
    writer.join();
}

TEST_F(Link, AMessageSplitAnywhereIsGivenOutOnceWhole)
{
    const std::string wire = FrameOf(1360, std::string(FRAME_MAX_PAYLOAD, 'x')) + FrameOf(1365, "end");
    PACKET_DATA message;
    for (size_t at = 0; at < wire.size(); at += 700) {
        EXPECT_FALSE(link.receive(&message)) << at;
        send(remote.get(), wire.data() + at, static_cast<int>(std::min<size_t>(700, wire.size() - at)), 0);
        Readable(link.socket(), 1000);
    }
    const std::vector<std::pair<uint16_t, std::string>> expected = {{1360, std::string(FRAME_MAX_PAYLOAD, 'x')},
                                                                    {1365, "end"}};
    EXPECT_EQ(expected, ReceiveAll(2));
}

TEST_F(Link, AHeaderNoMessageHasDropsWhatIsHeld)
{
    std::string oversize(FRAME_HEADER_SIZE, '\0');
    oversize[2] = static_cast<char>((FRAME_MAX_PAYLOAD + 1) & 0xFF);
    oversize[3] = static_cast<char>((FRAME_MAX_PAYLOAD + 1) >> 8);
    const std::string wire = FrameOf(1, "a") + oversize + "rest of it";
    send(remote.get(), wire.data(), static_cast<int>(wire.size()), 0);
    Readable(link.socket(), 1000);
    EXPECT_EQ((std::vector<std::pair<uint16_t, std::string>>{{1, "a"}}), ReceiveAll(1));
    PACKET_DATA message;
    EXPECT_FALSE(link.receive(&message));
    const std::string later = FrameOf(2, "b");
    send(remote.get(), later.data(), static_cast<int>(later.size()), 0);
    EXPECT_EQ((std::vector<std::pair<uint16_t, std::string>>{{2, "b"}}), ReceiveAll(1));
}

// A read notice costs one recv: what it brought is handed out whole, and
// what comes in while it is handed out waits for the next notice.
TEST_F(Link, OneNoticeHandsOutWhatOneReadBroughtAndReadsNoMore)
{
    using Taken = std::vector<std::pair<uint16_t, std::string>>;
    const std::string block(FRAME_MAX_PAYLOAD, 'b');
    const std::string first = FrameOf(1360, "one") + FrameOf(1361, block) + FrameOf(1362, "tail").substr(0, 5);
    const std::string later = FrameOf(1362, "tail").substr(5) + FrameOf(1363, "two");
    send(remote.get(), first.data(), static_cast<int>(first.size()), 0);
    ASSERT_TRUE(Readable(link.socket(), 1000));

    Taken taken;
    auto take = [&](const PACKET_DATA& message) {
        taken.emplace_back(message.type, std::string(message.data, message.length));
        if (message.type == 1360) {  // the rest arrives while the notice is handled
            send(remote.get(), later.data(), static_cast<int>(later.size()), 0);
            Readable(link.socket(), 1000);
        }
        return true;
    };
    struct Step {
        const char* notice;
        Taken handed;
    } const steps[] = {
        {"first", {{1360, "one"}, {1361, block}}},  // 1362 waits for its rest
        {"second", {{1362, "tail"}, {1363, "two"}}},
        {"third, with nothing left", {}},
    };
    for (const Step& step : steps) {
        taken.clear();
        EXPECT_TRUE(link.takeNotice(take)) << step.notice;
        EXPECT_EQ(step.handed, taken) << step.notice;
    }
}

TEST_F(Link, HeldMessagesLeaveTogetherOnLettingGo)
{
    link.hold();
    ASSERT_TRUE(link.post(1360, "one", 3));
    ASSERT_TRUE(link.post(1365, "two", 3));
    EXPECT_FALSE(Readable(remote.get(), 100));
    EXPECT_EQ(2u * (FRAME_HEADER_SIZE + 3), link.queued());
    link.letGo();
    EXPECT_EQ(0u, link.queued());
    std::string got;
    char buffer[64];
    while (got.size() < 2 * (FRAME_HEADER_SIZE + 3) && Readable(remote.get(), 1000))
        got.append(buffer, static_cast<size_t>(recv(remote.get(), buffer, sizeof buffer, 0)));
    EXPECT_EQ(FrameOf(1360, "one") + FrameOf(1365, "two"), got);
    // Not held: a message goes at once.
    ASSERT_TRUE(link.post(1370, nullptr, 0));
    EXPECT_TRUE(Readable(remote.get(), 1000));
}

// A window that takes the link's read and close notices as a parley window
// does, and keeps every message handed out. A handler may pump messages (as
// a notice box does), so that later notices come while earlier ones still
// hold messages.
class NoticeWindow {
public:
    const UINT WM_LINK = WM_APP + 7;

    explicit NoticeWindow(SocketLink& link) : link_(link)
    {
        window_ = CreateWindowA(ObjectWindowClass<NoticeWindow>("NUVLinkNotices"), "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleA(nullptr), this);
        link_.reselect(window_, 1, static_cast<unsigned short>(WM_LINK));
    }
    ~NoticeWindow()
    {
        ForgetWindowObject(window_);
        DestroyWindow(window_);
    }

    std::optional<LRESULT> onWindowMessage(HWND, UINT message, WPARAM, LPARAM lParam)
    {
        if (message != WM_LINK)
            return std::nullopt;
        auto keep = [this](const PACKET_DATA& got) {
            taken.emplace_back(got.type, std::string(got.data, got.length));
            if (pumpAt == taken.size())
                PumpFor(200);
            return true;
        };
        if (LOWORD(lParam) == FD_READ)
            link_.takeNotice(keep);
        else if (LOWORD(lParam) == FD_CLOSE)
            link_.takeAll(keep);
        return 0;
    }

    std::vector<std::pair<uint16_t, std::string>> taken;
    size_t pumpAt = 0;  // the message whose handler pumps; 0 for none

private:
    SocketLink& link_;
    HWND window_;
};

// Whatever pieces the bytes come in, and however handlers nest, each message
// is handed out once, whole and in order, from one read per notice.
TEST_F(Link, NoticesTakeEveryMessageInPiecesOfAnySize)
{
    struct Case {
        const char* name;
        int messages;
        size_t piece;   // bytes per send; 0 for the whole run in one
        size_t pumpAt;  // see NoticeWindow
        bool close;     // the far side closes right after the run
    };
    const Case cases[] = {
        {"one byte at a time", 12, 1, 0, false},
        {"pieces smaller than a header", 40, 3, 0, false},
        {"pieces across message ends", 300, 700, 0, false},
        {"one block at a time", 300, FRAME_AREA_SIZE, 0, false},
        {"pieces larger than the receive area", 300, 70 * 1024, 0, false},
        {"the whole run at once", 300, 0, 0, false},
        {"a handler that pumps while the area is full", 300, 0, 1, false},
        {"a close right behind the run", 300, 0, 0, true},
        {"a close while a handler pumps", 300, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSocket theirs, ours;
        ASSERT_TRUE(ConnectedPair(theirs, ours));
        SocketLink noticed(nullptr, 0, 0);
        noticed.setSocket(ours.release());
        NoticeWindow window(noticed);
        window.pumpAt = c.pumpAt;
        const std::vector<std::pair<uint16_t, std::string>> sent = MessageRun(c.messages);
        const std::string wire = WireOf(sent);
        const size_t piece = c.piece ? c.piece : wire.size();
        TestThread writer([&] {
            for (size_t at = 0; at < wire.size(); at += piece) {
                const int size = static_cast<int>(std::min(piece, wire.size() - at));
                ASSERT_EQ(size, send(theirs.get(), wire.data() + at, size, 0));
            }
            if (c.close)
                theirs.reset();
        });
        EXPECT_TRUE(PumpUntil([&] { return window.taken.size() >= sent.size(); }));
        writer.join();
        PumpFor(100);
        EXPECT_EQ(sent, window.taken);
    }
}

}  // namespace
