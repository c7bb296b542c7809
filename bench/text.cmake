# Shaping and ink bounds of a line, against Pango doing the same and HarfBuzz alone (the floor).
scriblo_bench(bench_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/TextBench.cpp
              DEPS scriblo_text scriblo_gfx deps::pango deps::harfbuzz)
