# Native Linux tree: the reference server, host tools and native tests.
add_compile_options(-Wall -Wextra)
include_directories(${CMAKE_SOURCE_DIR}/roster/records)
add_subdirectory(${NUV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

function(nuv_host_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gmock gtest_main)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
endfunction()

add_subdirectory(tests/host)
if(EXISTS ${CMAKE_SOURCE_DIR}/server/CMakeLists.txt)
    add_subdirectory(server)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
    add_subdirectory(bench)
endif()
