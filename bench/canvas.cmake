# The canvas: a slider move on the background photo (filter chain plus the window's frame) against
# a 60 Hz frame, and an export split into its parts against the chain alone.
scriblo_bench(bench_canvas SOURCES ${CMAKE_CURRENT_LIST_DIR}/canvas/CanvasBench.cpp DEPS scriblo_imageeditorview)
