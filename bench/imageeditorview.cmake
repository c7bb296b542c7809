# Drawing one slab-text line view at scale 2, plain and on a ribbon, against drawing the same glyphs
# straight with the text layer in the same run.
scriblo_bench(bench_imageeditorview SOURCES ${CMAKE_CURRENT_LIST_DIR}/imageeditorview/SlabTextLineBench.cpp
              DEPS scriblo_imageeditorview)
add_dependencies(bench_imageeditorview scriblo_slabart_pictures)

# A tap on a style: a new instance, its element tree and its first frame at scale 2, per style.
scriblo_bench(bench_slabtextelement SOURCES ${CMAKE_CURRENT_LIST_DIR}/imageeditorview/SlabTextElementBench.cpp
              DEPS scriblo_imageeditorview)
add_dependencies(bench_slabtextelement scriblo_slabart_pictures)
