// SERVER_RELAY in, SERVER_EVENT out. Every accepted message is written to the
// store first and deleted only once the addressee's socket took all of it,
// so a message survives a restart and a connection that dies mid-send.
//
// "Delivered" means handed whole to the addressee's socket; the client sends
// no acknowledgement. The write and the deletion cannot be one step, so a
// nuvd killed between them sends the message again after the next login:
// at least once, never lost. The copy is the same to the byte (sender, type,
// stored time, text), and every stored time is unique, so NUV.EXE recognises
// and drops it; the addressee never sees a message twice. The other order
// (forget first, then write) would lose the message instead.
#include <algorithm>
#include <cstring>

#include "Log.h"
#include "Relay.h"
#include "Server.h"
#include "codes.h"

namespace {
constexpr size_t kRelayPrefix = 4 + sizeof(EventHeader);
constexpr size_t kUnusedBytes = 4; // between the event header and its payload in SERVER_EVENT

bool RelayableEvent(const EventHeader& header, const uint8_t* payload, size_t length)
{
    bool textType = header.type == EVENT_MESSAGE || header.type == EVENT_SYSTEM_MESSAGE;
    return textType && header.length == length && length >= 1 && length <= EVENT_MAX_STORED_PAYLOAD &&
           payload[length - 1] == 0;
}
}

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

    if (!RelayableEvent(header, payload, length)) {
        answer.status = RELAY_INVALID_EVENT;
    } else if (!store_.Find(answer.addressee)) {
        answer.status = RELAY_NO_SUCH_USER;
    } else if (store_.CountMessages(answer.addressee) >= ServerLimits::kMailboxCap) {
        answer.status = RELAY_MAILBOX_FULL;
    } else {
        StoredMessage message;
        message.addressee = answer.addressee;
        message.sender = session.user; // never the client's own claim
        message.type = header.type;
        // Unique per message: it is what tells a resent copy from a new
        // message with the same text.
        message.time = std::max(FileTimeNow(), lastStoredTime_ + 1);
        lastStoredTime_ = message.time;
        message.payload.assign(reinterpret_cast<const char*>(payload), length);
        message.id = store_.StoreMessage(message);

        // On another node the addressee hears of it from the storage.
        Session* addressee = OnlineSession(answer.addressee);
        bool online = addressee || store_.OnlineAddress(answer.addressee) != 0;
        answer.status = online ? RELAY_DELIVERING : RELAY_STORED;
        if (addressee) {
            // With other nodes storing too, one of theirs may lie between this
            // message and the last one queued: only the store knows the order.
            if (!store_.Shared() && !addressee->backlog && addressee->output.Pending() < ServerLimits::kBacklogRefill)
                QueueStoredMessage(*addressee, message);
            else
                addressee->backlog = true;
            if (addressee != &session)
                Flush(*addressee);
        }
    }
    session.output.AppendFrame(SERVER_RELAY_RESULT, &answer, sizeof answer);
}

void Server::QueueStoredMessage(Session& session, const StoredMessage& message)
{
    uint8_t frame[sizeof(EventHeader) + kUnusedBytes + EVENT_MAX_STORED_PAYLOAD] = {};
    EventHeader header{message.type, static_cast<uint16_t>(message.payload.size()), message.sender,
                       ToFileTimeRaw(message.time)};
    std::memcpy(frame, &header, sizeof header);
    std::memcpy(frame + sizeof header + kUnusedBytes, message.payload.data(), message.payload.size());
    session.output.AppendFrame(SERVER_EVENT, frame, sizeof header + kUnusedBytes + message.payload.size());
    session.output.MarkStoredMessage(message.id);
    session.lastQueuedMessage = message.id;
}

void Server::PumpBacklog(Session& session)
{
    while (session.backlog && session.user != 0 && session.output.Pending() < ServerLimits::kBacklogRefill) {
        // Messages already sent elsewhere (a replaced session) must not come again.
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
