/*
 * Maps an event code to how it is presented by a linear search of a fixed four-entry table. Every
 * entry and the blank fallback are static, so the returned reference stays valid.
 */
#include "EventLook.h"

#include "codes.h"

const EventLook& LookOfEvent(uint16_t code)
{
    static const struct {
        uint16_t code;
        EventLook look;
    } looks[] = {
        {EVENT_MESSAGE, {"Msg", "(Message from %s)", ".\\sounds\\msg.wav"}},
        {EVENT_CHAT_INVITE, {"Chat", "(Chat Invitation from %s)", ".\\sounds\\chat.wav"}},
        {EVENT_FILE_OFFER, {"File", "(Files offered by %s)", ".\\sounds\\file.wav"}},
        {EVENT_SYSTEM_MESSAGE, {"System", "(System Message from %s)", ".\\sounds\\sys.wav"}},
    };
    static const EventLook blank = {"Blank", nullptr, nullptr};
    for (const auto& entry : looks)
        if (entry.code == code)
            return entry.look;
    return blank;
}
