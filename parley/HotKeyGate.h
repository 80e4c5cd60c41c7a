// The chat hot keys fire at most once in any 2000 ms, for the whole process:
// a held Ctrl+G must not flood the other side with beeps.
#pragma once

#include <cstdint>

class HotKeyGate {
public:
    static const uint32_t QUIET_MS = 2000;

    // True (and the stamp taken) when no hot key fired in the last QUIET_MS.
    bool TryFire(uint32_t nowMs);

private:
    bool fired_ = false;
    uint32_t stamp_ = 0;
};
