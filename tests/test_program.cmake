# One test program, declared once: its sources, what it links besides GoogleTest and the test
# support, and how its cases are listed and run.
#   zelvano_test_program(NAME [GUI] [OWN_MAIN] [NO_DISCOVERY]
#                        SOURCES ... [LIBRARIES ...] [DEFINITIONS ...] [DEPENDS ...]
#                        [TIMEOUT seconds] [PROPERTIES ...])
# GUI: a Qt widget test, built with the shared Qt test main and run on the headless platform.
# OWN_MAIN: the sources bring their own main(). NO_DISCOVERY: the caller adds the tests itself.
# PROPERTIES: further test properties for every listed case (RESOURCE_LOCK, RUN_SERIAL, ...).
function(zelvano_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GUI;OWN_MAIN;NO_DISCOVERY" "TIMEOUT"
                        "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS;PROPERTIES")
  set(sources ${arg_SOURCES})
  set(libraries ${arg_LIBRARIES} zelvano_test_support)
  set(environment)
  if(arg_GUI)
    if(NOT arg_OWN_MAIN)
      list(PREPEND sources ${PROJECT_SOURCE_DIR}/tests/support/gui_test_main.cpp)
    endif()
    list(APPEND libraries Qt6::Test GTest::gtest)
    set(environment ENVIRONMENT "QT_QPA_PLATFORM=${ZELVANO_HEADLESS_PLATFORM}")
  elseif(arg_OWN_MAIN)
    list(APPEND libraries GTest::gtest)
  else()
    list(APPEND libraries GTest::gtest_main)
  endif()

  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libraries})
  if(arg_GUI)
    zelvano_runs_headless(${name})
  endif()
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(arg_NO_DISCOVERY)
    return()
  endif()
  set(timeout)
  if(arg_TIMEOUT)
    set(timeout TIMEOUT ${arg_TIMEOUT})
  endif()
  # Listing a program's cases runs it; under Wine, on a fresh prefix and a busy machine, the
  # first runs can take far longer than CMake's 5 seconds.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${environment} ${timeout} ${arg_PROPERTIES})
endfunction()
