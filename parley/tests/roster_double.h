// A stand-in for roster.dll: parley releases shown invitations with the
// DU_KillEvent it finds in the loaded "roster.dll"; this one counts them.
#pragma once

extern "C" int RosterDouble_KillCount(void* event);
extern "C" void RosterDouble_Reset(void);
