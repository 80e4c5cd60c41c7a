// The socket layer's small stateless exports: start-up, parsing, blocking
// name resolution and error texts.
#include "conduit.h"

#include "frame.h"
#include "nuv_export.h"
#include "winsock_errors.h"

// Reports success only when WSAStartup returns 0; the WSADATA it fills is not kept.
NUV_EXPORT bool DS_Init(unsigned short major, unsigned short minor)
{
    WSADATA data;
    return WSAStartup(MAKEWORD(major, minor), &data) == 0;
}

NUV_EXPORT bool DS_Parse(char* area, int* held, unsigned long got, PACKET_DATA* out)
{
    return ParseFrame(area, held, got, out);
}

NUV_EXPORT bool DS_Resolve(const char* host, int port, sockaddr_in* out)
{
    // Keeping the port within 0 to 65535 lets the u_short cast below keep its value.
    if (!host || !out || port < 0 || port > 0xFFFF)
        return false;
    in_addr address;
    address.s_addr = inet_addr(host);
    // inet_addr gives INADDR_NONE for text that is not a dotted address, so only then is a name
    // lookup made, and it blocks the calling thread.
    if (address.s_addr == INADDR_NONE) {
        const hostent* entry = gethostbyname(host);
        if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0])
            return false;
        // Only the first IPv4 address of the entry is used.
        address = *reinterpret_cast<const in_addr*>(entry->h_addr_list[0]);
    }
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<u_short>(port));
    out->sin_addr = address;
    return true;
}

NUV_EXPORT char* DS_Error(int* code)
{
    // A nonzero *code picks the text for that error; a null pointer or 0 falls back to the
    // thread's last Winsock error.
    const int error = code && *code ? *code : WSAGetLastError();
    // The texts are constants; callers only read them.
    return const_cast<char*>(WinsockErrorText(error));
}
