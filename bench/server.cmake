# The shared database: Ordwell on a PostgreSQL server of the benchmark's own against the
# server's own clients (psql -H, pgbench) and against the file store. Included from
# bench/CMakeLists.txt.
add_executable(ordwell_server_bench ${CMAKE_CURRENT_LIST_DIR}/ServerBench.cpp)
target_link_libraries(ordwell_server_bench PRIVATE ordwell_bench_data ordwell_data_postgres
                                                   ordwell_test_pg)

# The time until another program's commit shows in a real window on the server, against a bare
# libpq client LISTENing on the same channel (run under xvfb-run).
if(TARGET ordwell_ui)
  add_executable(ordwell_server_window_bench ${CMAKE_CURRENT_LIST_DIR}/ServerWindowBench.cpp)
  target_link_libraries(ordwell_server_window_bench PRIVATE ordwell_bench_data ordwell_ui
                                                            ordwell_data_postgres ordwell_test_pg)
  add_custom_command(TARGET ordwell_server_window_bench POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Interfaces
            $<TARGET_FILE_DIR:ordwell_server_window_bench>/Interfaces)
endif()
