# Windows alone: the real zelvano_editor.exe under Wine's window manager, and what it links.
add_executable(real_window_win32_tests real_window_win32_test.cpp)
target_link_libraries(real_window_win32_tests PRIVATE zelvano_rom zelvano_test_support GTest::gtest_main)
target_compile_definitions(real_window_win32_tests PRIVATE ZELVANO_EDITOR_PROGRAM="$<TARGET_FILE:zelvano_editor>")
add_dependencies(real_window_win32_tests zelvano_editor zelvano_data)
# One desktop, one keyboard and one mouse: these run alone, so nothing else takes the focus or
# slows the input, and the program draws on the windows platform.
gtest_discover_tests(real_window_win32_tests ${ZELVANO_DISCOVERY} PROPERTIES
  RUN_SERIAL TRUE TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=windows")

# Unzipped anywhere, the program must start: it may need no DLL but those every Windows has.
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME Windows.TheEditorNeedsOnlyWindowsOwnDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DPROGRAM=$<TARGET_FILE:zelvano_editor>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/system_dlls_only.cmake)
add_test(NAME Windows.TheCommandLineNeedsOnlyWindowsOwnDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DPROGRAM=$<TARGET_FILE:zelvano-teams>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/system_dlls_only.cmake)

# The portable download, packed from this build and unzipped elsewhere.
add_test(NAME Windows.ZipHoldsEverythingAndRunsUnzipped
         COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check_windows_zip.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(Windows.ZipHoldsEverythingAndRunsUnzipped PROPERTIES TIMEOUT 300)
