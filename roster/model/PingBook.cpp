#include "PingBook.h"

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

bool NotePingNews(Contact& contact, uint32_t address, uint16_t status, bool answered,
                  uint32_t tickNow)
{
    contact.info.address = address;
    const bool changed = status != contact.status;
    contact.status = status;
    if (answered) {
        contact.unansweredPings = 0;
        contact.answeredPing = true;
        contact.lastPingMs = tickNow - contact.pingSentAt;
    }
    return changed;
}
