# The caller's part of saving a project (the snapshot taken on the main thread) and the writer's part
# of an autosave (the background picture's bytes reused or encoded again) for a project with
# an overlay and three text items with erase masks, beside the reference of archiving the whole
# project, pictures encoded, on the calling thread. Listing the store: 20 such projects read after
# their archives were replaced, beside reading the archives' bytes; 200 light projects listed with
# nothing changed, and listed first with the 18 thumbnails of a phone's first screen.
scriblo_bench(bench_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/model/ProjectSaveBenchmark.cpp
              DEPS scriblo_archiveclasses)
