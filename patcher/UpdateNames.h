// Which names in an update archive may be installed. The patcher checks
// every name itself before anything is written, not trusting unace.dll to
// refuse them: that library is one of the files an update replaces.
#pragma once

#include <string>
#include <vector>

// True when `name` ('/' or '\\' separated, a folder ending in a separator)
// stays inside the install folder on Windows and names no file the patcher
// works with: not absolute, no drive or stream colon, no "." or ".."
// component, no empty component, no component ending in a dot or blank, no
// device name, no wildcard or control character.
bool updateNameIsSafe(const std::string& name);

// The first name that is unsafe or repeats another (letter case aside), so
// that one archive never writes one file twice; empty when all may go in.
// A refused empty name is reported as "(empty name)".
std::string firstRefusedName(const std::vector<std::string>& names);

// The name as a relative Windows path.
std::string windowsPath(const std::string& name);
