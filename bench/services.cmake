scriblo_bench(bench_services SOURCES ${CMAKE_CURRENT_LIST_DIR}/services/PhotoLibraryBenchmark.cpp DEPS scriblo_services)
