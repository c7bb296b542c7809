scriblo_bench(bench_net SOURCES ${CMAKE_CURRENT_LIST_DIR}/net/NetBenchmark.cpp DEPS scriblo_net deps::httplib)
