/*
 * Turns a relay answer's payload into a RelayAnswer: both numbers are copied bytewise in host
 * order, the status decides acceptance, and only a refusal gets a reason, read from byte 8 onward.
 */
#include "RelayAnswer.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kNumbers = 8;
constexpr uint32_t kDelivering = 0;
constexpr uint32_t kStored = 1;
}  // namespace

RelayAnswer ReadRelayAnswer(const char* payload, size_t length)
{
    RelayAnswer answer;
    // Fewer than 8 bytes: readable stays false and every other field keeps its default.
    if (!payload || length < kNumbers)
        return answer;
    answer.readable = true;
    std::memcpy(&answer.addressee, payload, 4);
    std::memcpy(&answer.status, payload + 4, 4);
    answer.accepted = answer.status == kDelivering || answer.status == kStored;
    if (answer.accepted)
        return answer;
    // The text ends at its NUL or, from a careless server, where the payload ends.
    for (size_t at = kNumbers; at < length && payload[at] != '\0' && answer.reason.size() < kMaxReason; ++at) {
        unsigned char c = static_cast<unsigned char>(payload[at]);
        answer.reason += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    // An empty or all-space text, e.g. a 9-byte payload with status 5 and a NUL at byte 8, gets a
    // sentence naming the addressee and status 5.
    if (answer.reason.find_first_not_of(' ') == std::string::npos) {
        char text[100];
        std::snprintf(text, sizeof text, "The NUV server did not take the message for NUV# %lu (reason %lu).",
                      static_cast<unsigned long>(answer.addressee), static_cast<unsigned long>(answer.status));
        answer.reason = text;
    }
    return answer;
}
