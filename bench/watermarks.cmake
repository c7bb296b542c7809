# The editor's watermark opacity slider: a move, and the end of the drag with its store write.
scriblo_bench(bench_watermarkopacity SOURCES ${CMAKE_CURRENT_LIST_DIR}/watermarks/WatermarkOpacityBench.cpp
              DEPS scriblo_editor scriblo_host)
