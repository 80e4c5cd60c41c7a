# The 32-bit Windows client: NUV.EXE, NUVPatch.exe and the DLLs.
enable_language(RC)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0500)
# Everything static but the system DLLs: no MinGW runtime DLL ships with us.
add_link_options(-static -static-libgcc -static-libstdc++)
# Small to download: each function and datum in its own section, so that the
# linker drops what nothing uses (of ours and of the static C++ runtime in
# every DLL). -O2, not CMake's -O3 for Release, which grows the code for
# little. Debugging information is made for the symbol files (below).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_options(-g -ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

# A shipped program or DLL has the small terminate handler of
# common/TerminateHandler.cpp and goes out stripped; its symbols and line
# tables stay in <build>/symbols/<name>.debug, named in the binary's
# .gnu_debuglink, for resolving the addresses of a crash report
# (docs/symbols.md).
set(NUV_SYMBOLS_DIR ${CMAKE_BINARY_DIR}/symbols)
file(MAKE_DIRECTORY ${NUV_SYMBOLS_DIR})
function(nuv_ship_stripped target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/common/TerminateHandler.cpp)
    set(debug ${NUV_SYMBOLS_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
        COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()

# No include path for all: every target names its own folders and links what
# it uses (tests/layers/layers.txt says what may use what).

# A DLL of ours: no "lib" prefix, shipped in the distribution folder. It sees
# its own folder and the contracts between the deliverables (include/nuv).
function(nuv_dll name)
    add_library(${name} SHARED ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE nuv_contracts)
    install(TARGETS ${name} RUNTIME DESTINATION .)
    nuv_ship_stripped(${name})
endfunction()

# A GoogleTest executable run under Wine by CTest, each in its own scratch
# folder (tests that write NUV.ini or data files must not meet each other).
add_subdirectory(${NUV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(gtest_target gtest gmock gtest_main gmock_main)
    target_compile_options(${gtest_target} PUBLIC -include ${CMAKE_SOURCE_DIR}/tests/support/GtestNotification.h)
endforeach()
function(nuv_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} nuv_contracts nuv_testthread gtest gmock gtest_main)
    set(dir ${CMAKE_BINARY_DIR}/testrun/${name})
    file(MAKE_DIRECTORY ${dir})
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${dir})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

include(cmake/delay-imports.cmake)
add_subdirectory(protocol)
add_subdirectory(tests/support)
add_subdirectory(platform/facade)
add_subdirectory(platform/conduit)
add_subdirectory(common)
add_subdirectory(iconpack)
add_subdirectory(parley)
add_subdirectory(courier)
add_subdirectory(roster)
add_subdirectory(sonar)
add_subdirectory(enlist)
add_subdirectory(patcher/unace)
add_subdirectory(patcher)
add_subdirectory(shell)
add_subdirectory(tests)
include(cmake/assets.cmake)

# The paint, contact list, scanner, start-up and chat box benchmarks, and the baseline programs of
# the chat latency and file transfer benchmarks, are built with the client but never run as tests.
foreach(nuv_bench paint roster scanner startup chatbox pairwindow chatpair blockpair)
    if(EXISTS ${CMAKE_SOURCE_DIR}/bench/${nuv_bench}/CMakeLists.txt)
        add_subdirectory(bench/${nuv_bench})
    endif()
endforeach()

# Every binary imports only system DLLs and our own; the shipped ones (make
# dist) only functions Windows XP SP3 has, stripped, and in a small download.
if(DEFINED ENV{NUV_DIST})
    set(nuv_dist_default $ENV{NUV_DIST})
else()
    set(nuv_dist_default ${CMAKE_SOURCE_DIR}/dist/NUV)
endif()
set(NUV_DIST_DIR ${nuv_dist_default} CACHE PATH "The distribution folder make dist fills")
get_filename_component(nuv_installer ${NUV_DIST_DIR}/../NUV-Setup.exe ABSOLUTE)
set(NUV_INSTALLER_FILE ${nuv_installer} CACHE FILEPATH "The installer make dist builds")
add_test(NAME imports COMMAND ${CMAKE_SOURCE_DIR}/tools/check-imports.sh ${CMAKE_BINARY_DIR}/bin
                              ${NUV_DIST_DIR} ${NUV_INSTALLER_FILE})
