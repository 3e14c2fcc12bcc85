# Installs a symbolic link LINK (relative to the install prefix) to TARGET (relative to the
# prefix, or an absolute path under /usr of another package). Inside the prefix it is written
# relative, as Debian's policy asks for links inside /usr, so it holds in a staging tree too.
function(zelvano_install_link link target)
  set(system "")
  if(IS_ABSOLUTE "${target}")
    set(system "${target}")
    string(REGEX REPLACE "^/usr/" "" target "${target}")
  endif()
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}\")
    get_filename_component(folder \"\${link}\" DIRECTORY)
    file(RELATIVE_PATH relative \"\${folder}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${target}\")
    # Another package's file under /usr is reached relatively only from a /usr prefix.
    if(NOT \"${system}\" STREQUAL \"\" AND NOT CMAKE_INSTALL_PREFIX MATCHES \"/usr$\")
      set(relative \"${system}\")
    endif()
    file(MAKE_DIRECTORY \"\${folder}\")
    file(CREATE_LINK \"\${relative}\" \"\${link}\" SYMBOLIC)
  ")
endfunction()
