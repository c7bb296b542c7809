# Helpers that keep every folder's CMakeLists.txt a few lines long.

# scriblo_library(<target> DEPS <targets...>)
# One static library made of every .cpp under the current folder (sub-folders included unless
# they have a CMakeLists.txt of their own). Headers are included by their path from the repository
# root: #include "platform/core/RunLoop.h".
function(scriblo_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(pattern ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# scriblo_test(<name> DEPS <targets...>)
# One GoogleTest program made of every .cpp in the current test folder, run by CTest.
function(scriblo_test name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} scriblo_testsupport GTest::gtest GTest::gmock)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()

# scriblo_bench(<name> DEPS <targets...>)
# One Google Benchmark program; tools/bench runs them all.
function(scriblo_bench name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} scriblo_benchsupport benchmark::benchmark)
    set_property(GLOBAL APPEND PROPERTY SCRIBLO_BENCHES ${name})
endfunction()

# scriblo_tool(<target> SOURCES <files...> DEPS <targets...>)
# A build-time generator under tools/: always optimised and without sanitizers, so that drawing
# every resource takes seconds in any build. Call it from the tool's own folder.
function(scriblo_tool target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
        get_directory_property(options ${property})
        list(FILTER options EXCLUDE REGEX "sanitize")
        set_directory_properties(PROPERTIES ${property} "${options}")
    endforeach()
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE -O2)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} Threads::Threads)
endfunction()

# scriblo_drawn_resources(<target> <stamp>)
# The target of a build-time picture program under tools/, whose custom command writes <stamp> once
# it has drawn its pictures into the build's resources. Every such target is gathered into
# `scriblo_resources` (tools/CMakeLists.txt), which the program and everything that runs it depend on.
function(scriblo_drawn_resources target stamp)
    add_custom_target(${target} ALL DEPENDS "${stamp}")
    set_property(GLOBAL APPEND PROPERTY SCRIBLO_DRAWN_RESOURCES ${target})
endfunction()
