// Received files: their names come from the other machine and are joined to
// the save folder, and the folder under "Received Files" is named after the
// sender. Neither may lead out of its folder, onto a device, or into a
// settings key of parley's own.
#pragma once

#include <string>

enum class NameVerdict {
    Safe,     // used as sent
    Cleaned,  // folder parts dropped; the cleaned name is safe
    Refused,  // nothing safe is left: the file is not saved
};

// Keeps what follows the last "\", "/" or ":"; refuses what is left when
// it is empty, only dots and spaces, or a device name (CON, NUL, COM1, ...
// with or without an extension).
NameVerdict CleanReceivedName(const std::string& name, std::string* cleaned);

// CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, CLOCK$, with or
// without an extension, in any letter case.
bool IsDeviceName(const std::string& name);

// A nick name that can serve unchanged as a folder name and as a settings
// key: 1 to 32 printable characters, none of \ / : * ? " < > | = ; [ ],
// no space or dot at either end, not a device name.
bool IsPlainName(const std::string& nick);

// The folder under "Received Files" for a sender: the nick when it is plain,
// else "NUV#" and the sender's number.
std::string SenderFolderName(const std::string& nick, unsigned long number);

// The settings key of a sender's save folder: made from the number alone,
// so no nick can reach another key.
std::string SaveFolderKey(unsigned long number);

// Earlier versions kept the save folder under the nick itself. That key is
// still read when the nick is plain and not one of parley's other keys.
bool IsLegacyFolderKey(const std::string& nick);

// "name (2).ext" for attempt 2 and on; the name itself for attempt 1.
std::string NumberedName(const std::string& name, int attempt);
