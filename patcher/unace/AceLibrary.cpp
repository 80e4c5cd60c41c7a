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

AceLibrary::~AceLibrary()
{
    if (module_)
        FreeLibrary(module_);
}

int AceLibrary::load(const char* name)
{
    module_ = LoadLibraryA(name);
    if (!lookUp(module_, "ACEOpenArchive", openArchive))
        return 1;
    if (!lookUp(module_, "ACECloseArchive", closeArchive))
        return 2;
    if (!lookUp(module_, "ACEReadHeader", readHeader))
        return 3;
    if (!lookUp(module_, "ACEProcessFile", processFile))
        return 4;
    return lookUp(module_, "ACESetPassword", setPassword) ? 0 : 5;
}
