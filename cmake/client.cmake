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

# No include path for all: every target names its own folders and links what
# it uses (tests/layers/layers.txt says what may use what).

# A DLL of ours: no "lib" prefix, shipped in the distribution folder. It sees
# its own folder and the contracts between the deliverables (include/nuv).
function(nuv_dll name)
    add_library(${name} SHARED ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE nuv_contracts)
    install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()

# A GoogleTest executable run under Wine by CTest, each in its own scratch
# folder (tests that write NUV.ini or data files must not meet each other).
add_subdirectory(${NUV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
function(nuv_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} nuv_contracts gtest gmock gtest_main)
    set(dir ${CMAKE_BINARY_DIR}/testrun/${name})
    file(MAKE_DIRECTORY ${dir})
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${dir})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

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

# The paint, contact list and scanner benchmarks are built with the client but never
# run as tests.
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/paint/CMakeLists.txt)
    add_subdirectory(bench/paint)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/roster/CMakeLists.txt)
    add_subdirectory(bench/roster)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/scanner/CMakeLists.txt)
    add_subdirectory(bench/scanner)
endif()
# So is the chat latency benchmark's baseline program.
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/chatpair/CMakeLists.txt)
    add_subdirectory(bench/chatpair)
endif()

# Every binary imports only system DLLs and our own.
add_test(NAME imports COMMAND ${CMAKE_SOURCE_DIR}/tools/check-imports.sh ${CMAKE_BINARY_DIR}/bin)
