// Where a contact plays: asked of the contact's own client over the peer
// port, shown, and joined through the main program.
#pragma once

#include <cstdint>

// Runs the Quake II or Subspace dialog for the contact's status; nothing
// for other statuses or an unknown number.
void OpenGameInfoDialog(uint32_t number);
