# The crop screen on a phone (375 x 812 points at scale 2), a 1600 x 1200 photo in the 4:5 frame:
# a pan frame and a pinch frame (0.5 % a step) drawn by the window's renderer, beside drawing the
# photo straight at its shown size and from a half-size level made once; and NEXT's crop.
scriblo_bench(bench_crop SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/CropBench.cpp DEPS scriblo_home scriblo_host)
