// The socket layer's exports, as far as the start-up needs them: Winsock is
// started for real; connecting, framing and the listeners come with the
// network core.
#include "conduit.h"

#include "nuv_export.h"

NUV_EXPORT bool DS_Init(unsigned short major, unsigned short minor)
{
    WSADATA data;
    return WSAStartup(MAKEWORD(major, minor), &data) == 0;
}
NUV_EXPORT void DS_Connect(HWND, unsigned, unsigned, const char*, int) {}
NUV_EXPORT bool DS_Parse(char*, int*, unsigned long, PACKET_DATA*) { return false; }
NUV_EXPORT bool DS_WPacket(unsigned, int, const char*, int) { return false; }
NUV_EXPORT bool DS_WPacketE(unsigned, int, const char*, int, unsigned long, unsigned long)
{
    return false;
}
NUV_EXPORT int DS_Write(unsigned, const char*, int, int) { return 0; }
NUV_EXPORT bool DS_Ping(in_addr, unsigned long, unsigned short, unsigned short, unsigned long)
{
    return false;
}
NUV_EXPORT bool DS_Resolve(const char*, int, sockaddr_in*) { return false; }
NUV_EXPORT char* DS_Error(int*)
{
    static char unknown[] = "Unknown Winsock error";
    return unknown;
}
NUV_EXPORT int DS_StartPingServer(HWND) { return 0; }
NUV_EXPORT int DS_StartEventServer(HWND) { return 0; }
NUV_EXPORT void DS_StopPingServer(void) {}
NUV_EXPORT void DS_StopEventServer(void) {}
