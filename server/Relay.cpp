// SERVER_RELAY in, SERVER_EVENT out. Every accepted message is written to the
// store first (with the others of its round of the event loop, in one
// transaction, before its sender's answer and its delivery go out) and
// deleted only once the addressee's client acknowledges it
// (SERVER_EVENT_RECEIVED), which NUV.EXE sends when the event is on its disk.
// A message sent but not acknowledged when the connection ends, or when
// nuvd dies, is sent again after the addressee's next login: at least once,
// never lost. The copy is the same to the byte (sender, type, stored time,
// text, and the number after the header), and stored times are unique per
// sender, so NUV.EXE recognises and drops it; the addressee never sees a
// message twice. The other order (forget first, then write) would lose the
// message.
//
// The stored time is the sender's own stamp of the message when it has one
// near the server's clock: its client put the same stamp on the direct send
// it tried first, so an addressee that got that one too (it answered too
// late) recognises this copy. Otherwise (older clients send none, or a
// clock far off) it is the server's time, unique on this node.
//
// A relay request is checked before it is stored: its event names the
// session's own account as sender, system messages come from operators
// only, and the sender's rate and the addressee's mailbox stay within the
// configured quotas. A refusal says why in words the client shows.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "Log.h"
#include "Relay.h"
#include "Server.h"
#include "codes.h"

namespace {
constexpr size_t kRelayPrefix = 4 + sizeof(EventHeader);
// Between the event header and its payload in SERVER_EVENT: the low 32 bits
// of the stored message's id, which the acknowledgement gives back.
constexpr size_t kMessageName = 4;

// How far the sender's clock may be from the server's for its stamp to be
// kept: the addressee shows it as the time of sending.
constexpr uint64_t kSenderClockSlack = 60ull * 60 * 10000000;  // an hour, in 100 ns ticks

bool PlausibleStamp(uint64_t stamp, uint64_t now)
{
    return stamp != 0 && stamp + kSenderClockSlack >= now && stamp <= now + kSenderClockSlack;
}

bool RelayableEvent(const EventHeader& header, const uint8_t* payload, size_t length)
{
    bool textType = header.type == EVENT_MESSAGE || header.type == EVENT_SYSTEM_MESSAGE;
    return textType && header.length == length && length >= 1 && length <= EVENT_MAX_STORED_PAYLOAD &&
           payload[length - 1] == 0;
}
}  // namespace

namespace {
// Why a relay request was refused, for the sender's user to read.
std::string RefusalText(RelayStatus status, uint32_t addressee)
{
    std::string number = std::to_string(addressee);
    switch (status) {
    case RELAY_NO_SUCH_USER:
        return "There is no NUV# " + number + ".";
    case RELAY_MAILBOX_FULL:
        return "NUV# " + number + " has too many unread messages waiting on the server. Try again later.";
    case RELAY_SENDER_FULL:
        return "NUV# " + number + " has too many unread messages from you waiting on the server. Try again later.";
    case RELAY_TOO_FAST:
        return "You are sending messages too fast. Wait a minute and try again.";
    case RELAY_NOT_OPERATOR:
        return "Only NUV operators may send system messages.";
    case RELAY_WRONG_SENDER:
        return "The message names another sender than your own NUV#.";
    default:
        return "The NUV server cannot relay this message.";
    }
}
}  // namespace

void Server::OnRelay(Session& session, const Frame& frame)
{
    if (frame.length < kRelayPrefix) {
        Close(session, "relay request too short");
        return;
    }
    RelayResult answer{ReadU32(frame.data), RELAY_INVALID_EVENT};
    EventHeader header;
    std::memcpy(&header, frame.data + 4, sizeof header);
    const uint8_t* payload = frame.data + kRelayPrefix;
    size_t length = frame.length - kRelayPrefix;

    // Cheapest checks first: a flood of refused requests costs the store nothing.
    if (!RelayableEvent(header, payload, length)) {
        answer.status = RELAY_INVALID_EVENT;
    } else if (header.sender != session.user) {
        LogLine("session %llu: user %u relays an event naming %u as its sender",
                static_cast<unsigned long long>(session.id), session.user, header.sender);
        answer.status = RELAY_WRONG_SENDER;
    } else if (!relaysBy_.TryTake(session.user, Clock::now())) {
        answer.status = RELAY_TOO_FAST;
    } else if (header.type == EVENT_SYSTEM_MESSAGE && !store_.IsOperator(session.user)) {
        answer.status = RELAY_NOT_OPERATOR;
    } else if (!AccountExists(answer.addressee)) {
        answer.status = RELAY_NO_SUCH_USER;
    } else if (store_.CountMessages(answer.addressee) + batch_.HeldFor(answer.addressee) >=
               static_cast<size_t>(config_.mailboxCap)) {
        answer.status = RELAY_MAILBOX_FULL;
    } else if (store_.CountMessagesFrom(answer.addressee, session.user) +
                   batch_.HeldFrom(answer.addressee, session.user) >=
               static_cast<size_t>(config_.mailboxCapPerSender)) {
        answer.status = RELAY_SENDER_FULL;
    } else {
        StoredMessage message;
        message.addressee = answer.addressee;
        message.sender = session.user;
        message.type = header.type;
        // Unique per message of a sender: it is what tells a resent copy
        // from a new message with the same text.
        const uint64_t now = FileTimeNow();
        const uint64_t stamp = uint64_t(header.time.high) << 32 | header.time.low;
        if (PlausibleStamp(stamp, now)) {
            message.time = stamp;
        } else {
            message.time = std::max(now, lastStoredTime_ + 1);
            lastStoredTime_ = message.time;
        }
        message.payload.assign(reinterpret_cast<const char*>(payload), length);
        // Stored at the end of the round; this answer waits for that too.
        batch_.Add(session.id, std::move(message));
        answer.status = AddresseeOnline(answer.addressee) ? RELAY_DELIVERING : RELAY_STORED;
    }
    if (answer.status == RELAY_DELIVERING || answer.status == RELAY_STORED) {
        session.output.AppendFrame(SERVER_RELAY_RESULT, &answer, sizeof answer);
        return;
    }
    std::string refusal(reinterpret_cast<const char*>(&answer), sizeof answer);
    refusal += RefusalText(static_cast<RelayStatus>(answer.status), answer.addressee);
    refusal += '\0';
    session.output.AppendFrame(SERVER_RELAY_RESULT, refusal.data(), refusal.size());
}

namespace {
// Past this many, the accounts found are forgotten and looked up again.
constexpr size_t kMostKnownAccounts = 1 << 20;
}  // namespace

bool Server::AccountExists(uint32_t number)
{
    if (OnlineSession(number) || knownAccounts_.count(number))
        return true;
    if (!store_.Find(number))
        return false;
    if (knownAccounts_.size() >= kMostKnownAccounts)
        decltype(knownAccounts_)().swap(knownAccounts_);
    knownAccounts_.insert(number);
    return true;
}

// A node alone knows every session there is; nodes sharing the store ask it
// whether the addressee is on another one.
bool Server::AddresseeOnline(uint32_t number)
{
    return OnlineSession(number) || (store_.Shared() && store_.OnlineAddress(number) != 0);
}

// The number after the header names the message on this connection only, so
// a client can acknowledge its own messages and nobody else's.
void Server::OnEventReceived(Session& session, const Frame& frame)
{
    if (frame.length != 4) {
        Close(session, "acknowledgement of the wrong length");
        return;
    }
    auto found = session.unacknowledged.find(ReadU32(frame.data));
    if (found == session.unacknowledged.end())
        return;  // a copy acknowledged twice, or a number never sent: nothing to forget
    delivered_.push_back(found->second);
    session.unacknowledged.erase(found);
    if (session.unacknowledged.empty())
        decltype(session.unacknowledged)().swap(session.unacknowledged);  // its buckets too
}

// A message of the round, now stored, goes to its addressee if it is here.
// On another node the addressee hears of it from the storage.
void Server::Deliver(const StoredMessage& message)
{
    Session* addressee = OnlineSession(message.addressee);
    if (!addressee)
        return;
    // With other nodes storing too, one of theirs may lie between this
    // message and the last one queued: only the store knows the order.
    if (!store_.Shared() && !addressee->backlog && addressee->output.Pending() < ServerLimits::kBacklogRefill)
        QueueStoredMessage(*addressee, message);
    else
        addressee->backlog = true;
    Flush(*addressee);
}

void Server::QueueStoredMessage(Session& session, const StoredMessage& message)
{
    uint8_t frame[sizeof(EventHeader) + kMessageName + EVENT_MAX_STORED_PAYLOAD];
    EventHeader header{message.type, static_cast<uint16_t>(message.payload.size()), message.sender,
                       ToFileTimeRaw(message.time)};
    // The same number for every copy of the message, so a copy sent again
    // is identical to the byte.
    uint32_t name = static_cast<uint32_t>(message.id);
    std::memcpy(frame, &header, sizeof header);
    std::memcpy(frame + sizeof header, &name, sizeof name);
    std::memcpy(frame + sizeof header + kMessageName, message.payload.data(), message.payload.size());
    session.output.AppendFrame(SERVER_EVENT, frame, sizeof header + kMessageName + message.payload.size());
    session.unacknowledged[name] = message.id;
    session.lastQueuedMessage = message.id;
}

void Server::PumpBacklog(Session& session)
{
    while (session.backlog && session.user != 0 && session.output.Pending() < ServerLimits::kBacklogRefill) {
        // Messages acknowledged on another connection (a replaced session) must not come again.
        FlushDeliveredMessages();
        std::vector<StoredMessage> batch =
            store_.MessagesAfter(session.user, session.lastQueuedMessage, ServerLimits::kBacklogBatch);
        if (batch.empty()) {
            session.backlog = false;
            break;
        }
        for (const StoredMessage& message : batch) {
            if (message.payload.empty() || message.payload.size() > EVENT_MAX_STORED_PAYLOAD) {
                LogLine("dropping corrupt stored message %lld", static_cast<long long>(message.id));
                delivered_.push_back(message.id);
                session.lastQueuedMessage = message.id;
                continue;
            }
            QueueStoredMessage(session, message);
        }
    }
}
