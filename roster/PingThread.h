// Pinging contacts: the step for one contact and the news that comes back.
#pragma once

#include <cstdint>

// Sends the contact a ping, first marking it offline when the previous one
// went unanswered. Takes the table lock only around its bookkeeping.
void PingContact(uint32_t number);
