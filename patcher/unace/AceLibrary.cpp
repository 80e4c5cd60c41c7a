// Looks the entry points up one by one so that the caller can say which one
// is missing.
#include "AceLibrary.h"

namespace {

template <typename Function>
bool lookUp(HMODULE module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(module ? GetProcAddress(module, name) : nullptr));
    return function != nullptr;
}

}  // namespace

int AceLibrary::load(const char* name)
{
    module_.reset(LoadLibraryA(name));
    const HMODULE module = module_.get();
    if (!lookUp(module, "ACEOpenArchive", openArchive))
        return 1;
    if (!lookUp(module, "ACECloseArchive", closeArchive))
        return 2;
    if (!lookUp(module, "ACEReadHeader", readHeader))
        return 3;
    if (!lookUp(module, "ACEProcessFile", processFile))
        return 4;
    return lookUp(module, "ACESetPassword", setPassword) ? 0 : 5;
}
