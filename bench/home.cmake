# The crop screen on a phone (375 x 812 points at scale 2), a 1600 x 1200 photo in the 4:5 frame:
# a pan frame and a pinch frame (0.5 % a step) drawn by the window's renderer, beside drawing the
# photo straight at its shown size and from a half-size level made once; and NEXT's crop.
scriblo_bench(bench_crop SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/CropBench.cpp DEPS scriblo_home scriblo_host)
# The home screen on a phone with 200 saved light projects: an appearance with nothing changed
# (budget 5 ms), a first appearance with its first frame (budget 100 ms) and a scroll frame of the
# project grid (budget 4 ms).
scriblo_bench(bench_home SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/HomeScreenBench.cpp DEPS scriblo_home scriblo_host
              scriblo_archiveclasses)
