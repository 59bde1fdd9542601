# The two ways a test program is added.
#
# ordwell_add_test(NAME SOURCES file... [LIBS lib...] [GUI] [TIMEOUT s] [PROPERTIES prop value...])
#   An executable linked with GoogleTest and the test support library, its tests registered with
#   ctest one by one. A GUI test needs a display (run under xvfb-run): its program is named
#   *_gui_tests, its test files *GuiTest.cpp, it links the GUI support library, whose main starts
#   GTK and the WebKit engine, and each of its tests may take 120 s unless TIMEOUT says otherwise.
#   GUI tests are left out of the build without GTK (ORDWELL_LIBS_ONLY).
# ordwell_copy_interfaces(TARGET)
#   Copies Interfaces/ beside the target after each build: the pages are found beside the
#   program, as in the installed program.

function(ordwell_add_test NAME)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "GUI" "TIMEOUT" "SOURCES;LIBS;PROPERTIES")
  if(ARG_GUI AND ORDWELL_LIBS_ONLY)
    return()
  endif()
  # The naming rule, so that the programs needing a display are known by name.
  if(ARG_GUI AND NOT NAME MATCHES "_gui_tests$")
    message(FATAL_ERROR "${NAME}: a GUI test program is named *_gui_tests")
  endif()
  if(NOT ARG_GUI AND NAME MATCHES "_gui_tests$")
    message(FATAL_ERROR "${NAME}: only GUI test programs are named *_gui_tests (add GUI)")
  endif()
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "GuiTest\\.cpp$" AND NOT ARG_GUI)
      message(FATAL_ERROR "${NAME}: ${source} needs a display; it belongs in a GUI test program")
    elseif(ARG_GUI AND source MATCHES "Test\\.cpp$" AND NOT source MATCHES "GuiTest\\.cpp$")
      message(FATAL_ERROR "${NAME}: the tests of a GUI program are in *GuiTest.cpp, not ${source}")
    endif()
  endforeach()

  add_executable(${NAME} ${ARG_SOURCES})
  target_include_directories(${NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_GUI)
    target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} ordwell_test_support_gui GTest::gtest)
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 120)
    endif()
  else()
    target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} ordwell_test_support GTest::gtest_main)
  endif()
  set(properties ${ARG_PROPERTIES})
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(properties)
    gtest_discover_tests(${NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  else()
    gtest_discover_tests(${NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

function(ordwell_copy_interfaces TARGET)
  if(NOT TARGET ${TARGET})
    return()
  endif()
  add_custom_command(TARGET ${TARGET} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Interfaces
            $<TARGET_FILE_DIR:${TARGET}>/Interfaces)
endfunction()
