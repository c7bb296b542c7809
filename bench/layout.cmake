# Auto-layout: solving a screen of 300 constraints from scratch, and moving one constant of it,
# beside placing the same frames by hand (the floor).
scriblo_bench(bench_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout/LayoutBench.cpp DEPS scriblo_ui)
