/*
 * Asks the main window for its server socket and writes the relay request packet to it. It reports
 * only whether the write went out, not whether the server accepted the message.
 */
#include "ServerRelay.h"

#include "MainWindowMessages.h"
#include "MessageWire.h"
#include "codes.h"
#include "conduit.h"

RelayResult RelayThroughServer(HWND mainWindow, uint32_t addressee, uint32_t sender, FILETIME_RAW stamp,
                               const std::string& text)
{
    const auto server = static_cast<unsigned>(SendMessageA(mainWindow, WM_NUV_GET_SERVER_SOCKET, 0, 0));
    if (!server)
        return RelayResult::NotConnected;
    const std::string request = BuildRelayRequest(addressee, sender, stamp, text);
    if (request.empty() || !DS_WPacket(server, SERVER_RELAY, request.data(), static_cast<int>(request.size())))
        return RelayResult::Failed;
    return RelayResult::Sent;
}
