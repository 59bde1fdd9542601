# Search on the large database: the first search (building the index) and later ones.
# Included from bench/CMakeLists.txt after the large-data benchmarks.
add_executable(ordwell_search_bench ${CMAKE_CURRENT_LIST_DIR}/SearchBench.cpp)
target_link_libraries(ordwell_search_bench PRIVATE ordwell_large_data benchmark::benchmark)

# The results page in the real window (run under xvfb-run).
if(TARGET ordwell_ui)
  add_executable(ordwell_search_window_bench ${CMAKE_CURRENT_LIST_DIR}/SearchWindowBench.cpp)
  target_link_libraries(ordwell_search_window_bench PRIVATE ordwell_large_data ordwell_ui
                                                            ordwell_page_figures)
  add_custom_command(TARGET ordwell_search_window_bench POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Interfaces
            $<TARGET_FILE_DIR:ordwell_search_window_bench>/Interfaces)
endif()
