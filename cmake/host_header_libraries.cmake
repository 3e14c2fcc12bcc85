# CLI11 and nlohmann-json are header-only, and Debian installs them for the host. A cross build
# takes copies of just those headers, so the host's other headers never reach the target's
# compiler.
function(zelvano_host_header_library target package folder)
  if(TARGET ${target})
    return()
  endif()
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install ${package}")
  endif()
  set(copy ${CMAKE_BINARY_DIR}/host-headers/${package})
  file(COPY /usr/include/${folder} DESTINATION ${copy})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE ${copy})
endfunction()

zelvano_host_header_library(CLI11::CLI11 libcli11-dev CLI)
zelvano_host_header_library(nlohmann_json::nlohmann_json nlohmann-json3-dev nlohmann)
