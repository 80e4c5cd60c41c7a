// The bookkeeping of pinging one contact, apart from the sending. A contact
// that has not answered the previous ping when the next one goes out is due
// to be marked offline. Window-free.
//
// Anyone can send a datagram naming any sender, so a datagram counts only
// when it comes from the address the server gave for the contact; the
// address itself changes only by the server's answers (DU_IPInfo).
#pragma once

#include <cstdint>

#include "Contact.h"

enum : uint32_t {
    // A contact announcing itself from an unknown address gets at most one
    // address request to the server in this time, however many come.
    ADDRESS_REQUEST_SPACING_MS = 10000,
};

// Records a ping going out at `tickNow`; true when the previous one went
// unanswered (the caller then reports the contact offline).
bool NotePingSent(Contact& contact, uint32_t tickNow);

// A contact that left the previous ping unanswered goes offline; true when
// that changed its status.
bool NoteGoneSilent(Contact& contact);

enum class PingNews {
    UNCHANGED,       // stored; the status stayed
    STATUS_CHANGED,  // stored; the list must be sorted again
    IGNORED,         // from another address: nothing changed
    ASK_ADDRESS,     // an announcement from another address: nothing changed,
                     // but the server is to be asked where the contact is
};

// Weighs news from a ping datagram that came from `source` and stores it
// when it came from the contact's known address.
PingNews NotePingNews(Contact& contact, uint32_t source, uint16_t status, bool answered, uint32_t tickNow);
