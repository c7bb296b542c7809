scriblo_bench(bench_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive/ArchiveBenchmark.cpp DEPS scriblo_core)
