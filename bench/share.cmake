# A share's export, tap to file in the album: the canvas render at 2048 points, the one PNG encode
# and the album write, per render quality and screen scale, against encoding as often as the
# phone's road did.
scriblo_bench(bench_share SOURCES ${CMAKE_CURRENT_LIST_DIR}/share/ShareExportBench.cpp
              DEPS scriblo_editor)
