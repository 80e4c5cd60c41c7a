#include "PingBook.h"

#include "codes.h"

bool NotePingSent(Contact& contact, uint32_t tickNow)
{
    contact.pingOnAddress = false;
    const uint32_t before = contact.unansweredPings++;
    const bool missed = before != 0 && before != UINT32_MAX;
    if (missed)
        contact.unansweredPings = 0;
    contact.pingSentAt = tickNow;
    return missed;
}

bool NoteGoneSilent(Contact& contact)
{
    const bool changed = contact.status != STATUS_OFFLINE;
    contact.status = STATUS_OFFLINE;
    return changed;
}

namespace {

// An "I am online" from elsewhere may be the contact on a new address: the
// server, which saw its login, is asked, spaced out so that a flood of such
// datagrams cannot turn into a flood of requests. The answer is pinged.
PingNews WeighForeignNews(Contact& contact, uint16_t status, bool answered, uint32_t tickNow)
{
    if (answered || status < STATUS_ONLINE)
        return PingNews::IGNORED;
    if (contact.addressAsked && tickNow - contact.addressAskedAt < ADDRESS_REQUEST_SPACING_MS)
        return PingNews::IGNORED;
    contact.addressAsked = true;
    contact.addressAskedAt = tickNow;
    contact.pingOnAddress = true;
    return PingNews::ASK_ADDRESS;
}

}  // namespace

PingNews NotePingNews(Contact& contact, uint32_t source, uint16_t status, bool answered, uint32_t tickNow)
{
    if (source != contact.info.address || source == 0)
        return WeighForeignNews(contact, status, answered, tickNow);
    const bool changed = status != contact.status;
    contact.status = status;
    if (answered) {
        contact.unansweredPings = 0;
        contact.answeredPing = true;
        contact.lastPingMs = tickNow - contact.pingSentAt;
    }
    return changed ? PingNews::STATUS_CHANGED : PingNews::UNCHANGED;
}
