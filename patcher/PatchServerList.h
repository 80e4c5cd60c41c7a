// The patch server list "temp.lst": pairs of lines, display name then host.
// Window-free so that it can be tested on any text.
#pragma once

#include <string>
#include <vector>

// The whole of "temp.lst", empty when it is missing.
std::string readServerListFile();
// The lines of the text, LF or CR LF, each cut to 149 characters.
std::vector<std::string> serverListLines(const std::string& text);
// The first line of every pair, in file order.
std::vector<std::string> serverListNames(const std::string& text);
// The line after the first line equal to `name` in any letter case, or
// `fallback` when no line matches.
std::string serverListHost(const std::string& text, const std::string& name, const std::string& fallback);
