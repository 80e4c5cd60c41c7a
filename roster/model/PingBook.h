// The bookkeeping of pinging one contact, apart from the sending. A contact
// that has not answered the previous ping when the next one goes out is due
// to be marked offline. Window-free.
#pragma once

#include <cstdint>

#include "Contact.h"

// Records a ping going out at `tickNow`; true when the previous one went
// unanswered (the caller then reports the contact offline).
bool NotePingSent(Contact& contact, uint32_t tickNow);

// Stores news from a ping datagram; true when the status changed.
bool NotePingNews(Contact& contact, uint32_t address, uint16_t status, bool answered,
                  uint32_t tickNow);
