# zlib and minizip, what the core reads ZIP archives and gzip files with: Debian's own on Linux
# (zlib1g-dev, libminizip-dev), and for Windows and the page those scripts/build-zlib builds from
# Debian's zlib source, in the folder ZELVANO_ZLIB_PREFIX names (for Windows zlib itself is
# Debian's libz-mingw-w64-dev). minizip is linked in; so is zlib for Windows, whose programs are
# one file each, while on Linux zlib is the system's shared one, as Debian's policy asks of a copy
# of its inflate.
# Gives ZelvanoArchive::zlib and ZelvanoArchive::minizip.
set(ZELVANO_ZLIB_PREFIX "" CACHE PATH "The folder scripts/build-zlib printed (Windows and WebAssembly builds)")

if(ZELVANO_ZLIB_PREFIX)
  if(NOT EXISTS ${ZELVANO_ZLIB_PREFIX}/lib/libminizip.a)
    message(FATAL_ERROR "${ZELVANO_ZLIB_PREFIX} holds no lib/libminizip.a: run scripts/build-zlib")
  endif()
  set(minizip_library ${ZELVANO_ZLIB_PREFIX}/lib/libminizip.a)
  set(minizip_include ${ZELVANO_ZLIB_PREFIX}/include/minizip)
  if(EXISTS ${ZELVANO_ZLIB_PREFIX}/lib/libz.a)
    add_library(ZelvanoArchive::zlib STATIC IMPORTED GLOBAL)
    set_target_properties(ZelvanoArchive::zlib PROPERTIES IMPORTED_LOCATION ${ZELVANO_ZLIB_PREFIX}/lib/libz.a
                                                          INTERFACE_INCLUDE_DIRECTORIES ${ZELVANO_ZLIB_PREFIX}/include)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED minizip)
  find_library(minizip_library NAMES libminizip.a HINTS ${MINIZIP_LIBRARY_DIRS} REQUIRED)
  set(minizip_include ${MINIZIP_INCLUDE_DIRS})
endif()

if(NOT TARGET ZelvanoArchive::zlib)
  find_package(ZLIB REQUIRED)
  add_library(ZelvanoArchive::zlib INTERFACE IMPORTED GLOBAL)
  target_link_libraries(ZelvanoArchive::zlib INTERFACE ZLIB::ZLIB)
endif()
add_library(ZelvanoArchive::minizip STATIC IMPORTED GLOBAL)
set_target_properties(ZelvanoArchive::minizip PROPERTIES IMPORTED_LOCATION ${minizip_library}
                                                         INTERFACE_INCLUDE_DIRECTORIES "${minizip_include}")
target_link_libraries(ZelvanoArchive::minizip INTERFACE ZelvanoArchive::zlib)
