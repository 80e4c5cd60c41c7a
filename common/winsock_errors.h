// Names and texts of the Winsock error codes, as the error boxes show them.
// Window-free: a plain table.
#pragma once

// "NAME (Description.)", a bare "NAME" for the codes without a description,
// or "Undefined Error Code". The text is constant and lives forever.
const char* WinsockErrorText(int code);
