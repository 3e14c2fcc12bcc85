# Where programs draw without a display (the build's generators, the window's tests): Qt's
# offscreen platform. A static Qt links each program with its default platform plugin alone, and
# the Windows build's Qt has no offscreen one (it needs FreeType), so there they take the minimal
# platform, drawing with Windows' own fonts.
if(WIN32 AND NOT QT6_IS_SHARED_LIBS_BUILD)
  set(ZELVANO_HEADLESS_PLATFORM "minimal:enable_fonts")
else()
  set(ZELVANO_HEADLESS_PLATFORM offscreen)
endif()

# Gives `target` that platform, as ZELVANO_HEADLESS_PLATFORM, for when nothing else is chosen.
function(zelvano_runs_headless target)
  target_compile_definitions(${target} PRIVATE ZELVANO_HEADLESS_PLATFORM="${ZELVANO_HEADLESS_PLATFORM}")
  if(WIN32 AND NOT QT6_IS_SHARED_LIBS_BUILD)
    qt_import_plugins(${target} INCLUDE Qt6::QMinimalIntegrationPlugin)
  endif()
endfunction()
