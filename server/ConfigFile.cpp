/*
 * Parses configuration text made of "name = value" lines into a sorted map, and reads a whole file
 * into that parser. ReadConfigFile loads the file's bytes unchanged and passes them, with the
 * path, to ParseConfigText. ParseConfigText names each faulty line as path:number in the
 * ConfigError it throws.
 */
#include "ConfigFile.h"

#include <fstream>
#include <sstream>

namespace {
std::string Trim(const std::string& text)
{
    const char* spaces = " \t\r";
    size_t first = text.find_first_not_of(spaces);
    if (first == std::string::npos)
        return "";
    // find_last_not_of cannot fail here, because first already found a non-space. For "  a b \r",
    // first is 2 and last is 4, which gives "a b".
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}
}  // namespace

ConfigValues ParseConfigText(const std::string& text, const std::string& source)
{
    ConfigValues values;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string where = source + ":" + std::to_string(number) + ": ";
        std::string trimmed = Trim(line);
        // Only a '#' at the first non-space character starts a comment; a '#' later in a value is
        // kept as part of it.
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos)
            throw ConfigError(where + "expected name = value");
        std::string name = Trim(trimmed.substr(0, equals));
        if (name.empty())
            throw ConfigError(where + "no name before '='");
        // emplace keeps the first value and reports false for a repeated name, and that false
        // becomes the error.
        if (!values.emplace(name, Trim(trimmed.substr(equals + 1))).second)
            throw ConfigError(where + name + " is given twice");
    }
    return values;
}

ConfigValues ReadConfigFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ConfigError("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        throw ConfigError("cannot read " + path);
    return ParseConfigText(text.str(), path);
}
