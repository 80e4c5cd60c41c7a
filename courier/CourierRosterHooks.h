// Calls into the contact list library: roster links courier, so courier
// cannot link roster back; roster hands them down with DM_SetHooks when it
// is loaded. Without them they do nothing.
#pragma once

#include <string>

#include "records.h"

// Appends a message the user sent to the addressee's comm log.
void LogOutgoing(const USER_INFO_STRUCT& addressee, const std::string& text);

// Owns a shown event until the window showing it closes; the contact list
// frees the event block when it is released.
class PendingEventHandle {
public:
    explicit PendingEventHandle(void* event) : event_(event) {}
    ~PendingEventHandle();
    PendingEventHandle(const PendingEventHandle&) = delete;
    PendingEventHandle& operator=(const PendingEventHandle&) = delete;

private:
    void* event_;
};
