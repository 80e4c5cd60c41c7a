// "list.dat" as the contact list loads it: the records, each made a contact
// and sorted by nickname (texts that may lack their NUL), then written back.
#include <cstdlib>
#include <memory>
#include <string>

#include "ContactListFile.h"
#include "ContactTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ContactTable table;
    for (const USER_INFO_STRUCT& record : ParseContactList(bytes)) {
        auto contact = std::make_unique<Contact>(record);
        Nickname(contact->info);
        table.add(std::move(contact));
    }
    table.sort();
    // Whole records come back whole, in some order.
    const std::string saved = SerializeContactList(table);
    if (saved.size() != size - size % sizeof(USER_INFO_STRUCT))
        std::abort();
    return 0;
}
