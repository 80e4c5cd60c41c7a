/*
 * Keeps contacts in owned slots and reuses freed slots, starting from a remembered lowest free
 * index. Contacts are found by a linear search over the slots. Sorting orders the slots by group
 * and nickname, after which the free index restarts at 0.
 */
#include "ContactTable.h"

#include <algorithm>

namespace {

// The groups, in order: 0 empty, 1 temporary online, 2 temporary offline, 3 online, 4 offline.
int SortGroup(const Contact* contact)
{
    if (!contact)
        return 0;
    const int base = contact->temporary ? 1 : 3;
    return base + (contact->online() ? 0 : 1);
}

int FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool SortsBefore(const std::unique_ptr<Contact>& a, const std::unique_ptr<Contact>& b)
{
    const int groupA = SortGroup(a.get());
    const int groupB = SortGroup(b.get());
    if (groupA != groupB)
        return groupA < groupB;
    // Equal groups mean both slots or neither are empty, and two empty slots compare equal.
    return a && CompareNicknames(a->info, b->info) < 0;
}

}  // namespace

int CompareNicknames(const USER_INFO_STRUCT& a, const USER_INFO_STRUCT& b)
{
    for (size_t i = 0; i < sizeof a.nickname; ++i) {
        const int left = FoldAscii(a.nickname[i]);
        const int right = FoldAscii(b.nickname[i]);
        if (left != right)
            return left - right;
        // Both nicknames end here, so the rest of each field is ignored.
        if (left == 0)
            break;
    }
    return 0;
}

Contact* ContactTable::at(size_t slot) const
{
    return slot < slots_.size() ? slots_[slot].get() : nullptr;
}

size_t ContactTable::add(std::unique_ptr<Contact> contact)
{
    // Starting at firstFree_ skips the slots already known to be filled.
    for (size_t slot = firstFree_; slot < slots_.size(); ++slot) {
        if (!slots_[slot]) {
            slots_[slot] = std::move(contact);
            firstFree_ = slot + 1;
            return slot;
        }
    }
    slots_.push_back(std::move(contact));
    firstFree_ = slots_.size();
    return slots_.size() - 1;
}

std::unique_ptr<Contact> ContactTable::take(size_t slot)
{
    if (slot >= slots_.size())
        return nullptr;
    // The freed slot may lie below firstFree_, which then has to move down to it.
    firstFree_ = std::min(firstFree_, slot);
    return std::move(slots_[slot]);
}

Contact* ContactTable::find(uint32_t number) const
{
    const int slot = slotOf(number);
    return slot < 0 ? nullptr : slots_[slot].get();
}

int ContactTable::slotOf(uint32_t number) const
{
    for (size_t slot = 0; slot < slots_.size(); ++slot)
        if (slots_[slot] && slots_[slot]->number() == number)
            return static_cast<int>(slot);
    return -1;
}

size_t ContactTable::temporaryCount() const
{
    return std::count_if(slots_.begin(), slots_.end(),
                         [](const std::unique_ptr<Contact>& c) { return c && c->temporary; });
}

void ContactTable::sort()
{
    std::sort(slots_.begin(), slots_.end(), SortsBefore);
    // Sorting moves the empty slots to the front, so the next search for one starts at 0.
    firstFree_ = 0;
}
