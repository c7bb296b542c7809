# Canvas elements: one eraser move on a 300 x 300-point element with its recomposite, and one tilt
# drag frame of a text element at scale 2, each against the same element drawn without the effect.
scriblo_bench(bench_elements SOURCES ${CMAKE_CURRENT_LIST_DIR}/elements/ElementBench.cpp
              DEPS scriblo_imageeditorview)
add_dependencies(bench_elements scriblo_generated_pictures)
