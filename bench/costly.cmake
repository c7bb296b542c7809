# Designs that cost much to open (tools/fixtures/CostlyDesigns.h): the projects list read over them
# and Edit's read of them, with the peak resident size each adds beside its time, against the
# budgets the list and the editor hold.
scriblo_bench(bench_costly SOURCES ${CMAKE_CURRENT_LIST_DIR}/costly/CostlyDesignsBench.cpp
              ${PROJECT_SOURCE_DIR}/tools/fixtures/CostlyDesigns.cpp
              DEPS scriblo_home scriblo_editor scriblo_host scriblo_archiveclasses)
target_include_directories(bench_costly PRIVATE ${PROJECT_SOURCE_DIR}/tools/fixtures)
add_dependencies(bench_costly scriblo_interface_pictures scriblo_generated_pictures scriblo_share_icons)
