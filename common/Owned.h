// Owners of one Win32 handle each, all with the same words: get() lends the
// handle, reset(h) closes the one held and takes h, release() hands the
// handle to a new owner without closing it. What "close" means and which
// value means "none" is the only thing each kind of handle adds.
// Sockets and WinINet handles have their owners in OwnedSocket.h and
// OwnedInternet.h, which need headers of their own.
#pragma once

#include <windows.h>

template <typename Traits>
class Owned {
public:
    using Handle = typename Traits::Handle;

    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : handle_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    Handle get() const { return handle_; }
    bool valid() const { return handle_ != Traits::none(); }
    explicit operator bool() const { return valid(); }
    void reset(Handle handle = Traits::none())
    {
        const Handle old = handle_;
        handle_ = handle;
        if (old != Traits::none() && old != handle)
            Traits::close(old);
    }
    Handle release()
    {
        const Handle handle = handle_;
        handle_ = Traits::none();
        return handle;
    }

private:
    Handle handle_ = Traits::none();
};

namespace owned_traits {

// A created pen, brush, font, bitmap, region or palette.
template <typename H>
struct Gdi {
    using Handle = H;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { DeleteObject(handle); }
};

// Events, mutexes, processes: kernel objects that are null when absent.
struct Kernel {
    using Handle = HANDLE;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { CloseHandle(handle); }
};

// A thread is waited for before its handle goes, so that no thread outlives
// the code or the data it runs on. Whoever drops one makes sure it was told
// to stop.
struct Thread {
    using Handle = HANDLE;
    static Handle none() { return nullptr; }
    static void close(Handle handle)
    {
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    }
};

// CreateFile's handles: INVALID_HANDLE_VALUE when absent.
struct File {
    using Handle = HANDLE;
    static Handle none() { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { CloseHandle(handle); }
};

struct Find {
    using Handle = HANDLE;
    static Handle none() { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { FindClose(handle); }
};

// A memory device context from CreateCompatibleDC.
struct RegistryKey {
    using Handle = HKEY;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { RegCloseKey(handle); }
};

// A memory DC from CreateCompatibleDC (not one lent by GetDC, which goes
// back with ReleaseDC: ScopedDC in GdiHandles.h).
struct CreatedDC {
    using Handle = HDC;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { DeleteDC(handle); }
};

// A library loaded by LoadLibrary: freed once, after the last use of what
// was looked up in it.
struct Library {
    using Handle = HMODULE;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { FreeLibrary(handle); }
};

}  // namespace owned_traits

template <typename H>
using GdiObject = Owned<owned_traits::Gdi<H>>;
using OwnedHandle = Owned<owned_traits::Kernel>;
using OwnedThread = Owned<owned_traits::Thread>;
using OwnedFile = Owned<owned_traits::File>;
using OwnedFind = Owned<owned_traits::Find>;
using OwnedKey = Owned<owned_traits::RegistryKey>;
using OwnedLibrary = Owned<owned_traits::Library>;
using OwnedDC = Owned<owned_traits::CreatedDC>;
