/*
 * Counts a module's recv calls by rewriting that module's import slot for ws2_32's recv to point
 * at CountingRecv, which calls the saved real recv and tallies the result into one shared
 * RecvCounts. CountRecvCalls finds the slot through RecvSlot's walk of the PE import descriptors,
 * swaps it under a temporary write permission, and remembers each patched module. Counts from all
 * routed modules add into the same totals.
 */
#include "RecvCounter.h"

#include <map>
#include <string>

namespace {

using RecvFunction = int(WSAAPI*)(SOCKET, char*, int, int);
RecvFunction g_realRecv = nullptr;
RecvCounts g_counts;

int WSAAPI CountingRecv(SOCKET socket, char* buffer, int length, int flags)
{
    // Failures other than WSAEWOULDBLOCK, and a return of 0 when the peer closed, change neither
    // count.
    const int got = g_realRecv(socket, buffer, length, flags);
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
        ++g_counts.emptyReads;
    else if (got > 0)
        g_counts.bytes += got;
    return got;
}

// The import slot of ws2_32's recv in the module at `base`, or null.
FARPROC* RecvSlot(BYTE* base)
{
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + dll->Name), "ws2_32.dll") != 0)
            continue;
        // The original thunks hold the import names and the first thunks the addresses the loader
        // filled, walked in step; imports by ordinal carry no name and are skipped.
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (!IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal) &&
                lstrcmpA(reinterpret_cast<const char*>(
                             reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData)->Name),
                         "recv") == 0)
                return reinterpret_cast<FARPROC*>(&slot->u1.Function);
        }
    }
    return nullptr;
}

}  // namespace

bool CountRecvCalls(const char* module)
{
    static std::map<std::string, bool> routed;
    // A null module is keyed as the empty string, so the program itself is patched once like any
    // other module.
    const std::string key = module ? module : "";
    // Without this guard a second call would save CountingRecv itself as the real recv, and every
    // call would then recurse.
    if (routed[key])
        return true;
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(module));
    FARPROC* slot = base ? RecvSlot(base) : nullptr;
    if (!slot)
        return false;
    DWORD was;
    // The old protection is restored right after the write.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was);
    // Every module's recv is the same ws2_32 export.
    g_realRecv = reinterpret_cast<RecvFunction>(*slot);
    *slot = reinterpret_cast<FARPROC>(&CountingRecv);
    VirtualProtect(slot, sizeof *slot, was, &was);
    routed[key] = true;
    return true;
}

RecvCounts& CountedRecv()
{
    return g_counts;
}
