/*
 * Parses the server list text. serverListLines splits on LF, drops a trailing CR and cuts each
 * line; names are the lines at even indexes, and a host is the line after a case-insensitive
 * match. readServerListFile loads the file with stdio.
 */
#include "PatchServerList.h"

#include <cctype>
#include <cstdio>

namespace {

const size_t kLineLimit = 149;

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string readServerListFile()
{
    // stdio, not a stream: streams bring the C++ runtime's locales into the
    // patcher, and this file stays window-free for its fuzz harness.
    std::string text;
    if (FILE* file = std::fopen("temp.lst", "rb")) {
        char buffer[4096];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, file))
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

std::vector<std::string> serverListLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, kLineLimit));
        // A text ending in '\n' gives no empty last line, because start then equals the size.
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> serverListNames(const std::string& text)
{
    std::vector<std::string> lines = serverListLines(text);
    std::vector<std::string> names;
    // With an odd line count the last name has no host line but is still listed.
    for (size_t i = 0; i < lines.size(); i += 2)
        names.push_back(lines[i]);
    return names;
}

std::string serverListHost(const std::string& text, const std::string& name, const std::string& fallback)
{
    std::vector<std::string> lines = serverListLines(text);
    // Every line is compared, host lines included, and the first match wins.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (sameIgnoringCase(lines[i], name))
            return lines[i + 1];
    return fallback;
}
