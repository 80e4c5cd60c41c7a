// nuvd's configuration file: "name = value" lines whose names are the long
// options of the command line, so every option can live in the file too.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using ConfigValues = std::map<std::string, std::string>;

// Blank lines and lines starting with '#' are skipped; a name and its value
// are trimmed of spaces, the value may be empty. A line without '=', an
// empty name or a name given twice throws ConfigError naming the line.
ConfigValues ParseConfigText(const std::string& text, const std::string& source);

// Throws ConfigError when the file cannot be read.
ConfigValues ReadConfigFile(const std::string& path);
