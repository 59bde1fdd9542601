# Start-up to the first page against a bare GTK3 + WebKitGTK window loading the same page, and
# the driver that times two whole processes in turn. Included from bench/CMakeLists.txt.
add_executable(ordwell_process_pair ${CMAKE_CURRENT_LIST_DIR}/ProcessPair.cpp)
target_link_libraries(ordwell_process_pair PRIVATE ordwell_child_process)

if(TARGET ordwell_ui)
  # A page in the window against a bare view of the same document without its script.
  add_library(ordwell_page_figures STATIC ${CMAKE_CURRENT_LIST_DIR}/PageFigures.cpp)
  target_link_libraries(ordwell_page_figures PUBLIC ordwell_bench_data PkgConfig::WEBKIT
                                                    PkgConfig::GTKMM)
  target_link_libraries(ordwell_window_bench PRIVATE ordwell_page_figures)

  add_executable(ordwell_bare_window ${CMAKE_CURRENT_LIST_DIR}/BareWindow.cpp)
  target_link_libraries(ordwell_bare_window PRIVATE PkgConfig::WEBKIT PkgConfig::GTKMM)
  # For the GLib owners of base/GLibPtr.h (header only).
  target_include_directories(ordwell_bare_window PRIVATE ${PROJECT_SOURCE_DIR}/src)
  add_custom_command(TARGET ordwell_bare_window POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Interfaces
            $<TARGET_FILE_DIR:ordwell_bare_window>/Interfaces)
endif()
