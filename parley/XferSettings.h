// parley's keys in NUV.ini, all in the section "Xfer". A missing key or
// "NONE" is absent: an empty text, or -1 for a number.
#pragma once

#include <string>

std::string ReadXfer(const char* key);
int ReadXferInt(const char* key);
void WriteXfer(const char* key, const std::string& value);
void WriteXferInt(const char* key, long value);
// The windowed exchange is offered and taken up unless "Window" is 0.
bool WindowedTransfersAllowed();
