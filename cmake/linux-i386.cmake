# Native 32-bit Linux build (-m32) of the host tree, for the fuzz harnesses:
# the client runs as 32-bit code, so offset arithmetic that wraps only at
# 32 bits shows up in this build and not in the 64-bit one.
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# The i386 libraries' pkg-config files, and ours for libpq (see there).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig:${CMAKE_CURRENT_LIST_DIR}/i386-pkgconfig")
