// The name of a Winsock error code for the patcher's socket error boxes.
#pragma once

// "WSAEINTR (Interrupted function call.)" for a known code, the bare name
// for the few that have no description, "Undefined Error Code" otherwise.
const char* winsockErrorName(int code);
