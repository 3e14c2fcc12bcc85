# Runs PROGRAM with ARGUMENTS under Wine (EMULATOR) with Wine's prefix set to LOG_PIXELS DPI, the
# scale Windows' display settings give, and puts the prefix's setting back afterwards. Wine reads
# the setting as each program starts; the test that runs this runs alone.
#   cmake -DEMULATOR=wine -DLOG_PIXELS=144 -DPROGRAM=x.exe "-DARGUMENTS=a|b" -P at_log_pixels.cmake
if(NOT DEFINED ENV{DISPLAY})
  message("skipped: needs a display (the window is drawn by Wine on an X server)")
  return()
endif()
set(key "HKCU\\Control Panel\\Desktop")
execute_process(COMMAND ${EMULATOR} reg query ${key} /v LogPixels
                OUTPUT_VARIABLE query RESULT_VARIABLE queried ERROR_QUIET)
set(previous "")
if(queried EQUAL 0 AND query MATCHES "LogPixels[ \t]+REG_DWORD[ \t]+0x([0-9a-fA-F]+)")
  math(EXPR previous "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
endif()
function(set_log_pixels value)
  if(value STREQUAL "")
    execute_process(COMMAND ${EMULATOR} reg delete ${key} /v LogPixels /f OUTPUT_QUIET ERROR_QUIET)
  else()
    execute_process(COMMAND ${EMULATOR} reg add ${key} /v LogPixels /t REG_DWORD /d ${value} /f
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not set Wine's LogPixels to ${value}")
    endif()
  endif()
endfunction()
set_log_pixels(${LOG_PIXELS})
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments} RESULT_VARIABLE status)
set_log_pixels("${previous}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "failed at LogPixels ${LOG_PIXELS} (exit status ${status})")
endif()
