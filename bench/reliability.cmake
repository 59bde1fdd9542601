# Large-data benchmarks: 20 products, 2,000 versions, 200,000 items. Included from
# bench/CMakeLists.txt after ordwell_bench_data.
#   ordwell_large_data_bench: open and tree, version page, 5,000-item page, export (no window);
#   ordwell_window_bench: the same in the real main window (run under xvfb-run), with the time
#   to the first page and the peak memory of the program's processes.
# Build and run (the database, about 75 MB, is made on the first run in $ORDWELL_BENCH_DATA or
# beside the programs):
#   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_BENCH=ON
#   cmake --build build-bench --target ordwell_large_data_bench ordwell_window_bench
#   build-bench/bench/ordwell_large_data_bench
#   xvfb-run -a build-bench/bench/ordwell_window_bench
add_library(ordwell_large_data STATIC ${CMAKE_CURRENT_LIST_DIR}/LargeDataBase.cpp)
target_link_libraries(ordwell_large_data PUBLIC ordwell_bench_data)

add_executable(ordwell_large_data_bench ${CMAKE_CURRENT_LIST_DIR}/LargeDataBench.cpp)
target_link_libraries(ordwell_large_data_bench PRIVATE ordwell_large_data ordwell_browser
                                                       benchmark::benchmark)
add_custom_command(TARGET ordwell_large_data_bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Interfaces
          $<TARGET_FILE_DIR:ordwell_large_data_bench>/Interfaces)

if(TARGET ordwell_ui)
  add_executable(ordwell_window_bench ${CMAKE_CURRENT_LIST_DIR}/WindowBench.cpp)
  target_link_libraries(ordwell_window_bench PRIVATE ordwell_large_data ordwell_ui)
  add_custom_command(TARGET ordwell_window_bench POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Interfaces
            $<TARGET_FILE_DIR:ordwell_window_bench>/Interfaces)
endif()
