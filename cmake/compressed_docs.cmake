# Manual pages and the changelog are installed compressed, as Debian's policy asks.
find_program(GZIP_PROGRAM gzip)

# Installs `file` into `destination` as `name`.gz, compressed at build time.
function(zelvano_install_gzipped file destination name)
  get_filename_component(stem ${file} NAME)
  set(out ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  if(GZIP_PROGRAM)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${file} > ${out}
      DEPENDS ${file}
      COMMENT "Compressing ${stem}")
    add_custom_target(compress_${name} ALL DEPENDS ${out})
    install(FILES ${out} DESTINATION ${destination})
  else()
    install(FILES ${file} DESTINATION ${destination} RENAME ${name})
  endif()
endfunction()
