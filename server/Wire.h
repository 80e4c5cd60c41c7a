// nuvd's side of the byte-level server channel: framing (frame.h) and the
// fixed-width texts inside records (FieldText.h) come from the protocol
// library; here only the FILETIME clock and the reading of numbers. No sockets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FieldText.h"
#include "frame.h"
#include "records.h"

// 100 ns ticks since 1601 (UTC), the FILETIME of an event header.
uint64_t FileTimeNow();
FILETIME_RAW ToFileTimeRaw(uint64_t ticks);

uint32_t ReadU32(const uint8_t* bytes);
