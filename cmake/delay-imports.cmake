# Windows' DLLs that the main window's first paint does not need: the common
# controls, the common dialogs, the shell, COM and sound. Under Wine loading
# them and their own dependencies at start cost NUV.EXE about a third of its
# time to the first paint, so the shipped binaries link them through
# delay-import libraries and each is loaded on its first call. The target
# delayed_<dll> stands where <dll> stood in a target's libraries. A function
# of these DLLs that the code starts to call is added to its list here: until
# it is, the link fails, or for shell32, which MinGW links by default, the
# function is imported at start like before.
#
# GNU ld drops the stub that loads the DLL when the code only calls through
# the import's address (as every dllimport declaration of Windows' headers
# does), and the first call would jump to address 0; -u keeps each stub.
# tools/delay-imports.py, in the imports test, fails on an address left empty.
set(NUV_DELAYED_comctl32 InitCommonControlsEx@4 ImageList_Create@20 ImageList_Destroy@4 ImageList_ReplaceIcon@12
    PropertySheetA@4)
set(NUV_DELAYED_comdlg32 GetOpenFileNameA@4 GetSaveFileNameA@4)
set(NUV_DELAYED_ole32 CoInitialize@4 CoUninitialize@0)
set(NUV_DELAYED_shell32 ShellExecuteA@24 SHGetFileInfoA@20 SHAppBarMessage@8 Shell_NotifyIconA@8)
set(NUV_DELAYED_winmm PlaySoundA@12)
set(nuv_delay_dir ${CMAKE_BINARY_DIR}/delay-imports)
file(MAKE_DIRECTORY ${nuv_delay_dir})
foreach(dll comctl32 comdlg32 ole32 shell32 winmm)
    string(TOUPPER ${dll}.dll dll_name)
    set(library ${nuv_delay_dir}/lib${dll}_delayed.a)
    add_custom_command(OUTPUT ${library}
        COMMAND ${CMAKE_SOURCE_DIR}/tools/delay-import-lib.sh ${CMAKE_DLLTOOL} ${dll_name} ${library}
                ${NUV_DELAYED_${dll}}
        DEPENDS ${CMAKE_SOURCE_DIR}/tools/delay-import-lib.sh ${CMAKE_SOURCE_DIR}/cmake/delay-imports.cmake
        VERBATIM)
    add_custom_target(delayed_${dll}_library DEPENDS ${library})
    add_library(delayed_${dll} INTERFACE)
    add_dependencies(delayed_${dll} delayed_${dll}_library)
    target_link_libraries(delayed_${dll} INTERFACE ${library})
    foreach(function ${NUV_DELAYED_${dll}})
        target_link_options(delayed_${dll} INTERFACE -Wl,-u,_${function})
    endforeach()
endforeach()
