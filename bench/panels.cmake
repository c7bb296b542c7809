# The tool panels: one program made of every file in bench/panels. Each file registers its
# benchmarks and the pairs they form (panels/PanelBench.h); the program ends with the table of
# every pair.
file(GLOB panel_bench_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/panels/*.cpp")
scriblo_bench(bench_panels SOURCES ${panel_bench_sources} DEPS scriblo_panels)
# The style previews, the interface pictures and the generated overlays the panels show.
add_dependencies(bench_panels scriblo_style_previews scriblo_interface_pictures scriblo_generated_pictures)
