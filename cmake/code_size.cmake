# zelvano_compile_for_size(TARGET [KEEP_LEVEL]): with GCC on Linux, TARGET's code compiled for size
# (unless KEEP_LEVEL), each function and datum in a section of its own that a link with
# --gc-sections drops when nothing uses it. zelvano-teams runs one command for a few milliseconds
# and reads in nearly every page of its text at start, so each kilobyte of code it holds is one
# of memory it takes; the patch library, where the time goes, keeps the build's level.
function(zelvano_compile_for_size target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "KEEP_LEVEL" "" "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
    if(NOT arg_KEEP_LEVEL)
      target_compile_options(${target} PRIVATE -Os)
    endif()
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  endif()
endfunction()
