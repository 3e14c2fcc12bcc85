# Fails when PROGRAM imports a DLL that Windows (10 and later, as Qt 6 needs) does not bring
# itself: a MinGW runtime, Qt, zlib.
# Usage: cmake -DOBJDUMP=... -DPROGRAM=... -P system_dlls_only.cmake
cmake_policy(SET CMP0057 NEW)
set(windows_own
  advapi32 comdlg32 d3d9 d3d11 dwmapi dxgi gdi32 imm32 kernel32 msvcrt netapi32 ole32 oleaut32 rpcrt4
  setupapi shcore shell32 shlwapi user32 userenv uxtheme version winmm winspool ws2_32 wtsapi32 mpr authz)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} lists no DLL at all: not a Windows program?")
endif()
set(foreign)
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  if(NOT name IN_LIST windows_own AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
  message(STATUS "${dll}")
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs DLLs Windows does not have: ${foreign}")
endif()
