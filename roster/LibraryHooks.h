// The libraries below roster (conduit, courier, parley) call back into it
// through tables of roster's own entry points, handed down while roster is
// loaded: they cannot link roster, which links them.
#pragma once

// Safe under the loader lock: the libraries are loaded before roster (it
// imports them) and only copy the table.
void HandHooksDown();
// Before roster goes: a library that outlives it must not call into it.
void TakeHooksBack();
