# Images and drawing: decoding, PNG encoding, blur and warp against the libraries they replace.
scriblo_bench(bench_gfx SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/GfxBench.cpp
    DEPS scriblo_gfx deps::vips deps::cairo deps::pixman deps::spng)
