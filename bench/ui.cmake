# Views and layers: composing a screen-sized view tree at scale 2, beside plain Cairo drawing the
# same shapes (the floor any compositor on Cairo stands on).
scriblo_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/UiBench.cpp DEPS scriblo_ui deps::cairo)
