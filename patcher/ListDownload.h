// Fetches "/Servers.txt" from the web server into "temp.lst".
#pragma once

enum class ListResult { got, noInternet, noList };

ListResult downloadServerList(const char* webHost, int webPort);
