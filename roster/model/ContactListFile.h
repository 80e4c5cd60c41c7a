// "list.dat": whole 604-byte USER_INFO_STRUCT records, one after another,
// with no header. Window-free.
#pragma once

#include <string>
#include <vector>

#include "ContactTable.h"

// Every whole record; a shorter tail (a file cut off mid-record) is ignored.
std::vector<USER_INFO_STRUCT> ParseContactList(const std::string& bytes);
// The records of the non-temporary contacts in slot order.
std::string SerializeContactList(const ContactTable& table);
