# Native Linux tree: the reference server, host tools and native tests.
add_compile_options(-Wall -Wextra)
add_subdirectory(${NUV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

function(nuv_host_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} nuv_protocol gtest gmock gtest_main)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
endfunction()

add_subdirectory(protocol)
# The client's window-free libraries, defined once beside their sources for
# both trees (a folder that also holds windows stops after its library here).
add_subdirectory(common)
add_subdirectory(roster/model)
add_subdirectory(sonar/model)
add_subdirectory(parley)
add_subdirectory(courier)
add_subdirectory(shell)
add_subdirectory(patcher)
add_subdirectory(patcher/unace)
add_subdirectory(tests/host)
# Every #include "..." of the tree against the layers in tests/layers/layers.txt.
add_test(NAME layers COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layers/check_layers.py ${CMAKE_SOURCE_DIR})
add_test(NAME layers_checker COMMAND python3 -B -m unittest -q test_check_layers
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/layers)
# Every C and C++ file laid out as .clang-format says (make format fixes it).
add_test(NAME format COMMAND ${CMAKE_SOURCE_DIR}/tools/format.sh --check)
add_subdirectory(fuzz)
if(EXISTS ${CMAKE_SOURCE_DIR}/server/CMakeLists.txt)
    add_subdirectory(server)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
    add_subdirectory(bench)
endif()
