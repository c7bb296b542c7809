# Applying every text style to a 12-word text at a 300-point box width: the median, 99th percentile
# and worst time of one instance per style, with warm text-layer caches (a tap on a text already
# shown) and with the shaping cache emptied before each instance (the first tap on a new text).
scriblo_bench(bench_textstyles SOURCES ${CMAKE_CURRENT_LIST_DIR}/textstyles/TextStylesBench.cpp
              DEPS scriblo_textstyles)
