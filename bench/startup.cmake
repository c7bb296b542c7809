# Start-up: from exec to the first frame on the screen and the resident memory then, of the
# application against a minimal SDL program that opens a window and presents once (needs a display:
# run it under xvfb-run where there is none). The minimal program is a program of its own, linked to
# SDL alone, beside the benchmark (not named bench_: it is not a benchmark to run by itself).
scriblo_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/StartupBench.cpp
    DEPS scriblo_appdelegate scriblo_archiveclasses scriblo_host scriblo_core)
add_executable(startup_minimal ${CMAKE_CURRENT_LIST_DIR}/startup/MinimalSdl.cpp)
target_link_libraries(startup_minimal PRIVATE deps::sdl2)
add_dependencies(bench_startup startup_minimal)
