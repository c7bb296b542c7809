scriblo_bench(bench_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArchiveBenchmark.cpp DEPS scriblo_core)
