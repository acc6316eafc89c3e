# Benchmarks: one executable per bench/*.cpp (each has its own main), built and run by the
# target `bench` only, so the ordinary build and the tests never need Google Benchmark.
# The generated large meets and the Jet fixture writer of tests/support/ are shared with them.

find_package(benchmark QUIET)
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
set(GUI_BENCHES preview_path_bench)

if(benchmark_FOUND)
  set(BENCH_RUNS)
  foreach(bench_source IN LISTS BENCH_SOURCES)
    get_filename_component(bench_name ${bench_source} NAME_WE)
    add_executable(${bench_name} EXCLUDE_FROM_ALL ${bench_source}
                   ${CMAKE_SOURCE_DIR}/tests/support/large_meet.cpp
                   ${CMAKE_SOURCE_DIR}/tests/support/jet_writer.cpp
                   ${CMAKE_SOURCE_DIR}/tests/support/old_meet.cpp)
    target_include_directories(${bench_name} PRIVATE ${CMAKE_SOURCE_DIR}/src
                               ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${bench_name} PRIVATE ryvale_core benchmark::benchmark)
    # A benchmark of a path through the windows (offscreen) links the program's windows too.
    if(bench_name IN_LIST GUI_BENCHES)
      target_link_libraries(${bench_name} PRIVATE ryvale_gui)
    endif()
    list(APPEND BENCH_RUNS COMMAND $<TARGET_FILE:${bench_name}>)
  endforeach()
  add_custom_target(bench ${BENCH_RUNS} USES_TERMINAL
                    COMMENT "Running the benchmarks")
  foreach(bench_source IN LISTS BENCH_SOURCES)
    get_filename_component(bench_name ${bench_source} NAME_WE)
    add_dependencies(bench ${bench_name})
  endforeach()
else()
  add_custom_target(bench
    COMMAND ${CMAKE_COMMAND} -E echo "Google Benchmark is missing: install libbenchmark-dev"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
