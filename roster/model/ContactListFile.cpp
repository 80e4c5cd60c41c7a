/*
 * Converts between list.dat's bytes and contact records by plain memory copies of whole records.
 */
#include "ContactListFile.h"

#include <cstring>

std::vector<USER_INFO_STRUCT> ParseContactList(const std::string& bytes)
{
    // Integer division drops any partial tail: two records plus ten more bytes give two records.
    std::vector<USER_INFO_STRUCT> records(bytes.size() / sizeof(USER_INFO_STRUCT));
    if (!records.empty())
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(USER_INFO_STRUCT));
    return records;
}

std::string SerializeContactList(const ContactTable& table)
{
    std::string bytes;
    for (size_t slot = 0; slot < table.slotCount(); ++slot) {
        const Contact* contact = table.at(slot);
        // Empty slots and temporary contacts are left out of the file.
        if (contact && !contact->temporary)
            bytes.append(reinterpret_cast<const char*>(&contact->info), sizeof contact->info);
    }
    return bytes;
}
