#include "HotKeyGate.h"

bool HotKeyGate::TryFire(uint32_t nowMs)
{
    // Unsigned difference: right across the tick count's wrap.
    if (fired_ && nowMs - stamp_ < QUIET_MS)
        return false;
    fired_ = true;
    stamp_ = nowMs;
    return true;
}
