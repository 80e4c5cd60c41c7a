/*
 * Wraps one socket for one window: connect and send go through the DS_ calls, receive appends
 * recv's bytes after those held in area_ for DS_Parse, and reselect renews the socket's
 * WSAAsyncSelect notifications. close zeroes socket_ and held_, so a reused link starts with an
 * empty area.
 */
#include "SocketLink.h"

#include "conduit.h"

SocketLink::SocketLink(HWND window, unsigned short resultMessage, unsigned short eventMessage)
    : window_(window), resultMessage_(resultMessage), eventMessage_(eventMessage)
{
}

SocketLink::~SocketLink() { close(); }

void SocketLink::close()
{
    if (socket_ != 0 && socket_ != INVALID_SOCKET)
        closesocket(socket_);
    socket_ = 0;
    held_ = 0;
}

void SocketLink::connect(const char* host, int port)
{
    DS_Connect(window_, resultMessage_, eventMessage_, host, port);
}

bool SocketLink::receive(PACKET_DATA* out)
{
    int got = recv(socket_, area_ + held_, static_cast<int>(sizeof area_) - held_, 0);
    // A closed connection (0) or an error (SOCKET_ERROR) is passed on as zero new bytes; DS_Parse
    // gets held_ by address so it can update the count.
    return DS_Parse(area_, &held_, got < 1 ? 0 : static_cast<unsigned long>(got), out);
}

void SocketLink::reselect(HWND window, unsigned short resultMessage, unsigned short eventMessage)
{
    if (window)
        window_ = window;
    if (resultMessage)
        resultMessage_ = resultMessage;
    if (eventMessage)
        eventMessage_ = eventMessage;
    WSAAsyncSelect(socket_, window_, eventMessage_, FD_READ | FD_WRITE | FD_CLOSE);
}

bool SocketLink::send(int type, const void* data, int length)
{
    return DS_WPacket(socket_, type, static_cast<const char*>(data), length);
}
