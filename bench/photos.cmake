# The photo tab of the home screen on a phone: a grid scroll frame while the workers decode the
# thumbnails (budget 4 ms), and one file added to a Pictures folder of 10,000 photos until its grid
# item shows (budget 1 s), with the change the screen applies (budget 5 ms).
scriblo_bench(bench_photos SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/PhotosTabBench.cpp DEPS scriblo_home scriblo_host)
