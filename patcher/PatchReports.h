// The patcher's message boxes, all captioned "NUVPatch".
#pragma once

#include <string>

void plainReport(const char* text);
// "[E hh:mm:ss]\t<message>\n\t\t<system text of the last error>\n"
void systemErrorReport(const std::string& message);
// "[S hh:mm:ss]\t<message>\n\t\t<Winsock error name> (EC:<code>)\n"
void socketErrorReport(const std::string& message);
