# The page builder against the sqlite3 shell: BuildItemsPage over 10,000 items.
# Included from bench/CMakeLists.txt after ordwell_bench_data.
add_executable(ordwell_pages_bench ${CMAKE_CURRENT_LIST_DIR}/PagesBench.cpp)
target_link_libraries(ordwell_pages_bench PRIVATE ordwell_bench_data ordwell_browser)
# The page builder reads its template beside the program.
add_custom_command(TARGET ordwell_pages_bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Interfaces
          $<TARGET_FILE_DIR:ordwell_pages_bench>/Interfaces)
