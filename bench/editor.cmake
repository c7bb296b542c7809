# The design editor with a saved design open: the editor's part of an autosave beside the store's
# part alone, and the frames of an adjustment slider drag and its lift against the 60 Hz frame.
scriblo_bench(bench_editor SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor/EditorBench.cpp
              DEPS scriblo_editor scriblo_host scriblo_archiveclasses)
# The interface pictures, the generated pictures and the share icons the editor's panels show.
add_dependencies(bench_editor scriblo_interface_pictures scriblo_generated_pictures scriblo_share_icons)
