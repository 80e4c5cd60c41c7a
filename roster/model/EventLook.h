// How each kind of event is presented: tray and row icon, tray title, sound.
// Window-free.
#pragma once

#include <cstdint>

struct EventLook {
    const char* icon;   // icon library name, at most 6 characters
    const char* title;  // format with the sender's nickname; null: none
    const char* sound;  // null: silent
};

// Unknown codes get the "Blank" icon, no title and no sound.
const EventLook& LookOfEvent(uint16_t code);
