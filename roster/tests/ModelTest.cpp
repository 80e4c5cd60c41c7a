// The contact list's window-free rules: list.dat and message file bytes,
// comm log records, the order of the table, rows, blinking and pinging.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CommLogRecord.h"
#include "ContactListFile.h"
#include "ContactRows.h"
#include "EventBlock.h"
#include "EventLook.h"
#include "PingBook.h"

namespace {

// Zeroed first, so every field left unset, the reserved tail included, is zero; strncpy copies at
// most size - 1 bytes, so the nickname always ends with a NUL.
USER_INFO_STRUCT Record(uint32_t number, const char* nickname)
{
    USER_INFO_STRUCT info = {};
    info.userNumber = number;
    std::strncpy(info.nickname, nickname, sizeof info.nickname - 1);
    return info;
}

// Status 100 is offline in these tests, while 300, 400 and 600 count as online.
std::unique_ptr<Contact> MakeContact(uint32_t number, const char* nickname, uint16_t status = 100,
                                     bool temporary = false)
{
    auto contact = std::make_unique<Contact>(Record(number, nickname));
    contact->status = status;
    contact->temporary = temporary;
    return contact;
}

std::string Block(uint16_t type, uint32_t sender, const std::string& payload)
{
    // The header's length counts only the payload, and the time is always {7, 9}; the header is 16
    // bytes of type, length, sender and time.
    EventHeader header = {type, static_cast<uint16_t>(payload.size()), sender, {7, 9}};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + payload;
}

void Queue(Contact& contact, const std::string& block, FILETIME_RAW at)
{
    // Each block goes to the back, so the queue keeps the order of the Queue calls.
    contact.events.push_back(std::make_unique<PendingEvent>(block.data(), static_cast<uint32_t>(block.size()), at, 0));
}

std::vector<std::string> Nicknames(const ContactTable& table)
{
    std::vector<std::string> names;
    for (size_t slot = 0; slot < table.slotCount(); ++slot)
        names.push_back(table.at(slot) ? Nickname(table.at(slot)->info) : "-");
    return names;
}

TEST(ContactListFile, RoundTripsEveryByteIncludingTheReservedTail)
{
    std::string file;
    for (uint32_t number : {11u, 22u, 33u}) {
        USER_INFO_STRUCT info = Record(number, "someone");
        // Each record's reserved bytes differ, so a lost, moved or zeroed byte shows in the
        // comparison.
        for (size_t i = 0; i < sizeof info.reserved; ++i)
            info.reserved[i] = static_cast<uint8_t>(number + i);
        info.address = 0x0100007f;
        info.password[3] = 'x';
        file.append(reinterpret_cast<const char*>(&info), sizeof info);
    }
    ContactTable table;
    for (const USER_INFO_STRUCT& info : ParseContactList(file))
        table.add(std::make_unique<Contact>(info));
    // Writing the parsed table back must reproduce the file byte for byte.
    EXPECT_EQ(SerializeContactList(table), file);
}

TEST(ContactListFile, KeepsEveryWholeRecordOfACutFile)
{
    const USER_INFO_STRUCT info = Record(5, "five");
    const std::string one(reinterpret_cast<const char*>(&info), sizeof info);
    const struct {
        std::string bytes;
        size_t records;
    } cases[] = {
        {"", 0}, {one.substr(0, 603), 0}, {one, 1}, {one + one.substr(0, 1), 1}, {one + one + one.substr(0, 300), 2},
    };
    for (const auto& c : cases) {
        const auto records = ParseContactList(c.bytes);
        ASSERT_EQ(records.size(), c.records) << c.bytes.size() << " bytes";
        for (const auto& record : records)
            EXPECT_EQ(0, std::memcmp(&record, &info, sizeof info));
    }
}

TEST(ContactListFile, LeavesTemporaryContactsOut)
{
    ContactTable table;
    table.add(MakeContact(1, "kept"));
    // The fourth argument marks the contact temporary, and such a contact is never written.
    table.add(MakeContact(2, "passing", 300, true));
    const std::string bytes = SerializeContactList(table);
    ASSERT_EQ(bytes.size(), sizeof(USER_INFO_STRUCT));
    EXPECT_EQ(ParseContactList(bytes)[0].userNumber, 1u);
}

TEST(ContactTable, SortsEmptySlotsThenTemporaryThenOthersOnlineFirstByNickname)
{
    ContactTable table;
    table.add(MakeContact(1, "zed", 100));
    table.add(MakeContact(2, "Bob", 300));
    table.add(MakeContact(3, "gone", 100));
    table.add(MakeContact(4, "visitor", 100, true));
    table.add(MakeContact(5, "alice", 600));
    table.add(MakeContact(6, "stranger", 400, true));
    table.add(MakeContact(7, "amy", 100));
    // Freeing slot 2 ("gone") leaves an empty slot, which sorts first.
    table.take(2);
    table.sort();
    // After the empty slot come temporary contacts, then online contacts before offline ones, each
    // group by nickname with case folded, so alice precedes Bob.
    EXPECT_EQ(Nicknames(table), (std::vector<std::string>{"-", "stranger", "visitor", "alice", "Bob", "amy", "zed"}));
}

TEST(ContactTable, ReusesTheFirstFreedSlotBeforeGrowing)
{
    ContactTable table;
    table.add(MakeContact(1, "a"));
    table.add(MakeContact(2, "b"));
    table.add(MakeContact(3, "c"));
    // Freeing slots 0 and 1 leaves holes that add fills lowest first before growing past slot 2,
    // which c still holds.
    table.take(0);
    table.take(1);
    EXPECT_EQ(table.add(MakeContact(4, "d")), 0u);
    EXPECT_EQ(table.add(MakeContact(5, "e")), 1u);
    EXPECT_EQ(table.add(MakeContact(6, "f")), 3u);
    // slotOf finds a contact by number and gives -1 for one that has been taken.
    EXPECT_EQ(table.slotOf(6), 3);
    EXPECT_EQ(table.slotOf(2), -1);
}

TEST(ContactTable, ReusesTheLowestFreeSlotWhateverTheOrderOfFreeing)
{
    ContactTable table;
    for (uint32_t number = 1; number <= 5; ++number)
        table.add(MakeContact(number, "x"));
    // Freed in the order 3 then 1, yet add fills 1 first, then 3, and then grows to 5.
    table.take(3);
    table.take(1);
    EXPECT_EQ(table.add(MakeContact(6, "y")), 1u);
    EXPECT_EQ(table.add(MakeContact(7, "y")), 3u);
    EXPECT_EQ(table.add(MakeContact(8, "y")), 5u);
    // Sorting moves the freed slot to the front.
    table.take(4);
    table.sort();
    // After the sort the freed slot is at 0 and the others fill 1 to 5, so the add after this one
    // grows to 6.
    EXPECT_EQ(table.add(MakeContact(9, "z")), 0u);
    EXPECT_EQ(table.add(MakeContact(10, "z")), 6u);
}

TEST(ContactTable, ComparesNicknamesFoldingAsciiCaseOnly)
{
    EXPECT_EQ(CompareNicknames(Record(1, "Alpha"), Record(2, "aLPHA")), 0);
    // 'c' and 'D' compare as 'c' and 'd', so "abc" comes first; a nickname that is a prefix of
    // another also comes first.
    EXPECT_LT(CompareNicknames(Record(1, "abc"), Record(2, "ABD")), 0);
    EXPECT_LT(CompareNicknames(Record(1, "ab"), Record(2, "abc")), 0);
    // A nickname filling its field with no NUL is compared within the field.
    USER_INFO_STRUCT full = Record(3, "");
    std::memset(full.nickname, 'q', sizeof full.nickname);
    EXPECT_EQ(CompareNicknames(full, full), 0);
    // Nickname returns the whole field when it holds no NUL.
    EXPECT_EQ(Nickname(full), std::string(sizeof full.nickname, 'q'));
}

TEST(EventBlock, AcceptsOnlyBlocksWhoseLengthMatchesTheBytes)
{
    // The payload holds "hello" and its NUL, six bytes, so the block is 16 + 6 = 22 bytes.
    const std::string hello = Block(1060, 9, std::string("hello", 6));
    // A block is accepted only when the given length equals 16 plus the header's payload length:
    // one byte short or one extra is refused, 15 is less than a header, a bare header is accepted,
    // and payloads up to 2000 bytes pass while 2001 does not.
    const struct {
        std::string bytes;
        size_t length;
        bool accepted;
    } cases[] = {
        {hello, hello.size(), true},
        {hello, hello.size() - 1, false},
        {hello + "x", hello.size() + 1, false},
        {hello, 15, false},
        {Block(1345, 9, ""), 16, true},
        {Block(1060, 9, std::string(2000, 'a')), 2016, true},
        {Block(1060, 9, std::string(2001, 'a')), 2017, false},
    };
    for (const auto& c : cases) {
        EventHeader header;
        EXPECT_EQ(ReadEventHeader(c.bytes.data(), c.length, &header), c.accepted)
            << c.bytes.size() << " bytes given as " << c.length;
    }
    EventHeader header;
    // A null block is refused whatever length comes with it.
    EXPECT_FALSE(ReadEventHeader(nullptr, 16, &header));
}

TEST(EventBlock, MessageFileKeepsTheBlocksBeforeACorruptOne)
{
    // first is 16 + 4 = 20 bytes; second is 16 + 7 = 23.
    const std::string first = Block(1060, 4, std::string("one", 4));
    const std::string second = Block(1060, 4, std::string("second", 7));
    std::string tooLong = Block(1060, 4, "");
    const uint16_t claimed = 2001;
    // Overwrites the header's length field at offset 2 with 2001, over the limit, although the
    // block still has no payload.
    std::memcpy(&tooLong[2], &claimed, 2);
    const struct {
        std::string file;
        size_t blocks;
    } cases[] = {
        {"", 0},
        {first + second, 2},
        {first + second.substr(0, 20), 1},
        {first + second.substr(0, 10), 1},
        {first + tooLong + second, 1},
        {tooLong + first, 0},
    };
    for (const auto& c : cases) {
        const auto blocks = ParseMessageFile(c.file);
        ASSERT_EQ(blocks.size(), c.blocks) << c.file.size() << " bytes";
        if (!blocks.empty()) {
            // Whenever any block survives, it starts with first, unchanged.
            EXPECT_EQ(blocks[0], first);
        }
    }
}

TEST(EventBlock, MessageFileHoldsOnlyMessagesInQueueOrder)
{
    Contact contact(Record(4, "four"));
    const std::string a = Block(1060, 4, std::string("a", 2));
    const std::string invite = Block(1115, 4, "chat");
    const std::string b = Block(1060, 4, std::string("b", 2));
    Queue(contact, a, {1, 0});
    Queue(contact, invite, {2, 0});
    Queue(contact, b, {3, 0});
    // Only the two messages (code 1060) are written, a still ahead of b; the chat invitation
    // (1115) is left out.
    EXPECT_EQ(SerializeMessageFile(contact), a + b);
}

TEST(EventBlock, PendingEventEndsItsCopyWithAZeroByte)
{
    const std::string unterminated = Block(1060, 4, "abc");
    PendingEvent event(unterminated.data(), static_cast<uint32_t>(unterminated.size()), {}, 0);
    // The copy is one byte longer than the block, and that byte is zero.
    EXPECT_EQ(event.block[unterminated.size()], 0);
    // So the payload reads as the C string "abc" even though the block has no NUL.
    EXPECT_EQ(std::string(event.block.get() + 16), "abc");
}

TEST(EventBlock, StampingRewritesOnlyTheTime)
{
    std::string block = Block(1060, 77, std::string("hi", 3));
    const std::string before = block;
    StampEventTime(&block[0], {0x11223344, 0x55667788});
    // Type, length and sender, the first 8 bytes, stay as they were, and so does the payload after
    // byte 16.
    EXPECT_EQ(block.substr(0, 8), before.substr(0, 8));
    EXPECT_EQ(block.substr(16), before.substr(16));
    FILETIME_RAW stamped;
    // The time sits at offset 8, low word first.
    std::memcpy(&stamped, &block[8], 8);
    EXPECT_EQ(stamped.low, 0x11223344u);
    EXPECT_EQ(stamped.high, 0x55667788u);
}

TEST(Blinking, ChoosesTheEarliestFirstEventAndTheEarlierSlotOnATie)
{
    ContactTable table;
    table.add(MakeContact(1, "quiet"));
    table.add(MakeContact(2, "later"));
    table.add(MakeContact(3, "first"));
    table.add(MakeContact(4, "tie"));
    // With no event queued anywhere there is no contact to blink.
    EXPECT_EQ(EarliestPendingContact(table), nullptr);
    // Only the first event of each queue counts: later's {5, 1} has the larger high word, so it
    // comes after {9, 0}; first's {1, 0} is second in its queue and ignored; first and tie both
    // start at {9, 0}, and first's slot 2 beats slot 3, giving number 3.
    Queue(*table.at(1), Block(1060, 2, ""), {5, 1});
    Queue(*table.at(2), Block(1115, 3, ""), {9, 0});
    Queue(*table.at(2), Block(1060, 3, ""), {1, 0});
    Queue(*table.at(3), Block(1060, 4, ""), {9, 0});
    EXPECT_EQ(EarliestPendingContact(table)->number(), 3u);
}

TEST(Blinking, LookOfEachEventCode)
{
    const struct {
        uint16_t code;
        const char* icon;
        const char* title;
        const char* sound;
    } cases[] = {
        {1060, "Msg", "(Message from %s)", ".\\sounds\\msg.wav"},
        {1115, "Chat", "(Chat Invitation from %s)", ".\\sounds\\chat.wav"},
        {1120, "File", "(Files offered by %s)", ".\\sounds\\file.wav"},
        {1340, "System", "(System Message from %s)", ".\\sounds\\sys.wav"},
        {1345, "Blank", nullptr, nullptr},
        {0, "Blank", nullptr, nullptr},
    };
    // Codes with no look of their own, 1345 and 0, get the "Blank" icon with no title or sound;
    // every icon name is at most six characters.
    for (const auto& c : cases) {
        const EventLook& look = LookOfEvent(c.code);
        EXPECT_STREQ(look.icon, c.icon) << c.code;
        EXPECT_LE(std::strlen(look.icon), 6u);
        EXPECT_STREQ(look.title, c.title) << c.code;
        EXPECT_STREQ(look.sound, c.sound) << c.code;
    }
}

TEST(Rows, ViewFilterScrollingAndTheBottomMargin)
{
    ContactTable table;
    table.add(MakeContact(9, "deleted"));
    table.add(MakeContact(1, "on", 300));
    table.add(MakeContact(2, "off", 100));
    table.add(MakeContact(3, "offWithMessage", 100));
    table.add(MakeContact(4, "away", 400));
    Queue(*table.at(3), Block(1060, 3, ""), {});
    // Slot 0 is freed, so the layout must skip an empty slot.
    table.take(0);

    // The online view keeps statuses 300 and 400 and the offline contact with a pending message;
    // the offline view keeps both offline contacts, so offWithMessage shows in either view; an
    // unknown view such as 7 shows all. The offset skips that many shown rows, and 9 is past them
    // all.
    const struct {
        int view;
        int offset;
        int bottom;
        std::vector<size_t> slots;
    } cases[] = {
        {VIEW_ALL, 0, 1000, {1, 2, 3, 4}},
        {VIEW_ONLINE, 0, 1000, {1, 3, 4}},
        {VIEW_OFFLINE, 0, 1000, {2, 3}},
        {7, 0, 1000, {1, 2, 3, 4}},
        {VIEW_ALL, 2, 1000, {3, 4}},
        {VIEW_ONLINE, 1, 1000, {3, 4}},
        {VIEW_ALL, 9, 1000, {}},
        // Two rows need 20 + 21 pixels plus the 20-pixel margin.
        {VIEW_ALL, 0, 100 + 61, {1, 2}},
        {VIEW_ALL, 0, 100 + 60, {1}},
    };
    for (const auto& c : cases) {
        std::vector<size_t> slots;
        // Rows start at the given top of 100, are 20 pixels high and step by 21; the second ends
        // at 141, so with the margin it fits only when bottom is at least 161.
        int expectedTop = 100;
        for (const ContactRow& row : LayoutRows(table, c.view, c.offset, 100, c.bottom)) {
            slots.push_back(row.slot);
            EXPECT_EQ(row.top, expectedTop);
            EXPECT_EQ(row.bottom, expectedTop + 20);
            expectedTop += 21;
        }
        EXPECT_EQ(slots, c.slots) << "view " << c.view << " offset " << c.offset;
    }
}

TEST(PingBook, ASilentContactGoesOfflineAtTheSecondPassAfterItsLastAnswer)
{
    Contact contact(Record(8, "eight"));
    contact.info.address = 0x0200000a;
    contact.pingOnAddress = true;
    // Sending clears pingOnAddress; the answer at 1040 gives lastPingMs 40 and moves the contact
    // from status 100 to 300.
    EXPECT_FALSE(NotePingSent(contact, 1000));
    EXPECT_FALSE(contact.pingOnAddress);
    EXPECT_EQ(NotePingNews(contact, 0x0200000a, 300, true, 1040), PingNews::STATUS_CHANGED);
    EXPECT_EQ(contact.lastPingMs, 40u);
    EXPECT_TRUE(contact.answeredPing);

    // An answering contact is never due to go offline.
    for (uint32_t pass = 2; pass < 5; ++pass) {
        // Each answer closes its pass, so no send counts towards going offline.
        EXPECT_FALSE(NotePingSent(contact, pass * 60000));
        EXPECT_EQ(NotePingNews(contact, 0x0200000a, 300, true, pass * 60000 + 5), PingNews::UNCHANGED);
    }
    // Then it stops answering: the first silent pass only counts.
    EXPECT_FALSE(NotePingSent(contact, 300000));
    // At 360000 the second pass without an answer since 240005 reports the contact due to go
    // offline, and its count starts again at 0.
    EXPECT_TRUE(NotePingSent(contact, 360000));
    EXPECT_EQ(contact.unansweredPings, 0u);
    // NoteGoneSilent sets status 100 once; with the contact already offline, a second call reports
    // no change.
    EXPECT_TRUE(NoteGoneSilent(contact));
    EXPECT_EQ(contact.status, 100);
    EXPECT_FALSE(NoteGoneSilent(contact));
}

TEST(PingBook, NewsWithoutAnAnswerKeepsThePingFigures)
{
    Contact contact(Record(8, "eight"));
    contact.info.address = 0x0300000a;
    contact.unansweredPings = 1;
    contact.pingSentAt = 50;
    // News without an answer still moves the contact from the known address to status 300; the
    // repeat changes nothing.
    EXPECT_EQ(NotePingNews(contact, 0x0300000a, 300, false, 900), PingNews::STATUS_CHANGED);
    EXPECT_EQ(NotePingNews(contact, 0x0300000a, 300, false, 950), PingNews::UNCHANGED);
    // Without an answer, the unanswered count, the answered flag and lastPingMs all keep their
    // values, although a send time of 50 is set.
    EXPECT_EQ(contact.unansweredPings, 1u);
    EXPECT_FALSE(contact.answeredPing);
    EXPECT_EQ(contact.lastPingMs, 0u);
}

// Anyone can name the contact as the sender of a datagram: one from another
// address than the server gave changes nothing of the contact, least of all
// its address. Only an "online" from there has the server asked again.
TEST(PingBook, DatagramsFromAnotherAddressChangeNothing)
{
    const uint32_t known = 0x0200000a, elsewhere = 0x6300000a;
    const struct {
        const char* what;
        uint32_t knownAddress;
        uint16_t status;
        bool answered;
        PingNews news;
    } cases[] = {
        {"online announcement", known, 300, false, PingNews::ASK_ADDRESS},
        {"playing announcement", known, 600, false, PingNews::ASK_ADDRESS},
        {"offline announcement", known, 100, false, PingNews::IGNORED},
        {"ping answer", known, 300, true, PingNews::IGNORED},
        {"announcement for a contact of no address", 0, 300, false, PingNews::ASK_ADDRESS},
        {"answer for a contact of no address", 0, 400, true, PingNews::IGNORED},
    };
    for (const auto& c : cases) {
        Contact contact(Record(8, "eight"));
        contact.info.address = c.knownAddress;
        contact.status = 400;
        contact.unansweredPings = 1;
        contact.pingSentAt = 50;
        // Only announcements of status 300 or 600, or any announcement for a contact with no
        // address, ask the server; offline announcements and ping answers are ignored.
        EXPECT_EQ(NotePingNews(contact, elsewhere, c.status, c.answered, 20000), c.news) << c.what;
        EXPECT_EQ(contact.info.address, c.knownAddress) << c.what;
        EXPECT_EQ(contact.status, 400) << c.what;
        EXPECT_EQ(contact.unansweredPings, 1u) << c.what;
        EXPECT_FALSE(contact.answeredPing) << c.what;
        // pingOnAddress is set exactly when the server is to be asked.
        EXPECT_EQ(contact.pingOnAddress, c.news == PingNews::ASK_ADDRESS) << c.what;
    }
}

TEST(PingBook, AFloodOfAnnouncementsAsksTheServerOnlyNowAndThen)
{
    Contact contact(Record(8, "eight"));
    contact.info.address = 0x0200000a;
    int asked = 0;
    // 6000 announcements, 10 ticks apart, across 60000 ticks.
    for (uint32_t tick = 0; tick < 60000; tick += 10)
        asked += NotePingNews(contact, 0x6300000a, 300, false, tick) == PingNews::ASK_ADDRESS;
    // Only six of them ask the server.
    EXPECT_EQ(asked, 6);
}

TEST(PingBook, TheLargestCountIsNotAMissedPing)
{
    Contact contact(Record(8, "eight"));
    contact.unansweredPings = UINT32_MAX;
    // From UINT32_MAX the count ends at 0, and the send does not report the contact due to go
    // offline.
    EXPECT_FALSE(NotePingSent(contact, 1));
    EXPECT_EQ(contact.unansweredPings, 0u);
}

TEST(CommLogRecord, LaysOutHeadTextAndZeroTail)
{
    // The length 4 covers "hey" and its NUL.
    const std::string record = BuildCommLogRecord("hey", 4, true, {0x01020304, 0x05060708});
    // Text length 4, flag 1 for true, then the time low word before high word, all little-endian,
    // then the text and four zero bytes: 24 bytes in all.
    const std::string expected("\x04\0\0\0"
                               "\x01\0\0\0"
                               "\x04\x03\x02\x01\x08\x07\x06\x05"
                               "hey\0"
                               "\0\0\0\0",
                               24);
    EXPECT_EQ(record, expected);
    // A false flag writes 0 at byte 4.
    EXPECT_EQ(BuildCommLogRecord("x", 2, false, {})[4], 0);
}

TEST(CommLogRecord, BoundsTheTextSoReadersKeepGoing)
{
    const std::string text(3000, 't');
    const struct {
        int length;
        uint32_t logged;
    } cases[] = {{0, 0}, {-5, 0}, {2040, 2040}, {2041, 2040}, {3000, 2040}};
    for (const auto& c : cases) {
        const std::string record = BuildCommLogRecord(text.data(), c.length, false, {});
        uint32_t textLength;
        std::memcpy(&textLength, record.data(), 4);
        EXPECT_EQ(textLength, c.logged) << c.length;
        // Every record is its text plus 20 bytes: 16 of head and 4 zero bytes at the end.
        EXPECT_EQ(record.size(), c.logged + 20);
    }
}

}  // namespace
