# The background filter chain against the same chain in libvips, and the memory-bandwidth bound.
scriblo_bench(bench_fx SOURCES ${CMAKE_CURRENT_LIST_DIR}/fx/FilterChainBench.cpp DEPS scriblo_fx deps::vips deps::hwy)
