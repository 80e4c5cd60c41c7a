// The contact table: slots that are empty or own one contact. A slot keeps
// its index until the next sort; freed slots are reused before the table
// grows, and the table never shrinks.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Contact.h"

class ContactTable {
public:
    size_t slotCount() const { return slots_.size(); }
    // Null for an empty slot or an index past the end.
    Contact* at(size_t slot) const;
    // Stores the contact in the first empty slot, or a new last one.
    size_t add(std::unique_ptr<Contact> contact);
    std::unique_ptr<Contact> take(size_t slot);
    // The first contact with the number, or null.
    Contact* find(uint32_t number) const;
    // The slot of the first contact with the number, or -1.
    int slotOf(uint32_t number) const;
    size_t temporaryCount() const;
    // Empty slots first, then temporary contacts online, temporary offline,
    // others online, others offline; by nickname within each group.
    void sort();

private:
    std::vector<std::unique_ptr<Contact>> slots_;
    // No slot before this one is empty: loading a long list would otherwise
    // walk the whole table for every contact added.
    size_t firstFree_ = 0;
};

// Case-insensitive nickname order (ASCII letters folded); 0 when equal.
int CompareNicknames(const USER_INFO_STRUCT& a, const USER_INFO_STRUCT& b);
