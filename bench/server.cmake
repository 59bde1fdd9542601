# The shared database: Ordwell on a PostgreSQL server of the benchmark's own against the
# server's own clients (psql -H, pgbench) and against the file store. Included from
# bench/CMakeLists.txt.
add_executable(ordwell_server_bench ${CMAKE_CURRENT_LIST_DIR}/ServerBench.cpp)
target_link_libraries(ordwell_server_bench PRIVATE ordwell_bench_data ordwell_data_postgres
                                                   ordwell_test_pg)
