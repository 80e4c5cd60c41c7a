// Calls into the contact list library: roster links parley, so parley
// cannot link roster back; roster hands them down with DC_SetHooks when it
// is loaded. Without them they do nothing.
#pragma once

// Hands a shown event back to the contact list, which frees its block.
void ReleaseEvent(void* event);
