// What an uncaught exception ends in, linked into every shipped program and
// DLL in place of the C++ runtime's own: that one writes the exception's
// demangled type to stderr, which a windowed program does not have, and
// brings the demangler, some 48 KB in each binary. This one tells a
// debugger, then aborts as the runtime's does.
#include <windows.h>

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    OutputDebugStringA("NUV: terminate called (an uncaught exception)\n");
    std::abort();
}

}  // namespace __gnu_cxx
