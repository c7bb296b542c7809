scriblo_bench(bench_stock SOURCES ${CMAKE_CURRENT_LIST_DIR}/content/StockSearchBenchmark.cpp DEPS scriblo_content)
