# Windows alone: the real zelvano_editor.exe under Wine's window manager, and what it links.
# One desktop, one keyboard and one mouse: these run alone, so nothing else takes the focus or
# slows the input, and the program draws on the windows platform.
zelvano_test_program(real_window_win32_tests TIMEOUT 60
  SOURCES real_window_win32_test.cpp
  LIBRARIES zelvano_core
  DEFINITIONS ZELVANO_EDITOR_PROGRAM="$<TARGET_FILE:zelvano_editor>"
  DEPENDS zelvano_editor zelvano_data
  PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "QT_QPA_PLATFORM=windows")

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

# What Windows reads from both program files: icon, version information, manifest, PE header.
zelvano_test_program(windows_resources_tests TIMEOUT 60
  SOURCES windows_resources_test.cpp
  LIBRARIES zelvano_version version
  DEFINITIONS ZELVANO_EDITOR_PROGRAM="$<TARGET_FILE:zelvano_editor>" ZELVANO_TEAMS_PROGRAM="$<TARGET_FILE:zelvano-teams>"
              ZELVANO_ICON_FOLDER="${CMAKE_BINARY_DIR}/icons" ZELVANO_LICENSE_FILE="${PROJECT_SOURCE_DIR}/LICENSE"
  DEPENDS zelvano_editor zelvano-teams zelvano_data)

# The icon in the real window's title bar, as Wine hands it to the X window manager.
find_program(XPROP xprop REQUIRED)
add_test(NAME RealWindow.ShowsTheProjectsIconInItsTitleBar
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/title_bar_icon_check.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                 $<TARGET_FILE:zelvano_editor>)
set_tests_properties(RealWindow.ShowsTheProjectsIconInItsTitleBar PROPERTIES
  RUN_SERIAL TRUE ENVIRONMENT "QT_QPA_PLATFORM=windows" SKIP_REGULAR_EXPRESSION "skipped:" TIMEOUT 60)
