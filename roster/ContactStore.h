// Contacts coming and going: creation with their saved messages, the
// message file, and "list.dat" at load and unload.
#pragma once

#include <memory>

#include "Contact.h"

// A new contact with the record, its messages restored quietly from its
// message file.
std::unique_ptr<Contact> CreateContact(const USER_INFO_STRUCT& info);
// Puts the contact's queued messages in its message file, or deletes the
// file when none are queued. A failure is reported; false then.
bool StoreMessages(const Contact& contact);
// Adds a contact unless one has the number; the new contact's slot, or -1.
int AddContact(std::unique_ptr<Contact> contact);

void LoadContactList();
// Writes "list.dat"; a failure is reported, false then.
bool SaveContactList();
// Saves every contact's messages and destroys the contacts.
void UnloadContacts();
