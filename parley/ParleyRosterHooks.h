// Calls into roster.dll, looked up at run time: roster links parley, so
// parley cannot link roster back. Without roster.dll loaded they do nothing.
#pragma once

// Hands a shown event back to the contact list, which frees its block.
void ReleaseEvent(void* event);
