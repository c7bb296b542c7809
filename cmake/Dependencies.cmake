# Every third-party library, found once as an imported target named deps::<name>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(scriblo_pkg name)
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
    add_library(deps::${name} ALIAS PkgConfig::${name})
endfunction()

scriblo_pkg(cairo cairo)
scriblo_pkg(pixman pixman-1)
scriblo_pkg(freetype freetype2)
scriblo_pkg(harfbuzz harfbuzz)
scriblo_pkg(fontconfig fontconfig)
scriblo_pkg(icu icu-uc icu-i18n)
scriblo_pkg(png libpng)
scriblo_pkg(jpeg libjpeg)
scriblo_pkg(webp libwebp libwebpdemux)
scriblo_pkg(exif libexif)
scriblo_pkg(heif libheif)
scriblo_pkg(deflate libdeflate)
scriblo_pkg(spng spng)
scriblo_pkg(hwy libhwy)
scriblo_pkg(sdl2 sdl2)
scriblo_pkg(curl libcurl)
scriblo_pkg(plist libplist-2.0)
scriblo_pkg(sqlite sqlite3)
# Loopback servers in tests only.
scriblo_pkg(httplib cpp-httplib)
scriblo_pkg(gstreamer gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
scriblo_pkg(vips vips-cpp)
scriblo_pkg(pango pangocairo)

find_package(nlohmann_json REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# giflib ships no pkg-config file.
find_library(GIF_LIBRARY gif REQUIRED)
add_library(deps::gif INTERFACE IMPORTED GLOBAL)
target_link_libraries(deps::gif INTERFACE ${GIF_LIBRARY})

# litehtml's CMake package on Debian points its headers at the wrong prefix, so it is found by hand
# (built for UTF-8, on the gumbo HTML parser).
find_path(LITEHTML_INCLUDE_DIR litehtml.h PATH_SUFFIXES litehtml REQUIRED)
find_library(LITEHTML_LIBRARY litehtml REQUIRED)
find_library(GUMBO_LIBRARY gumbo REQUIRED)
add_library(deps::litehtml INTERFACE IMPORTED GLOBAL)
target_include_directories(deps::litehtml INTERFACE "${LITEHTML_INCLUDE_DIR}")
target_compile_definitions(deps::litehtml INTERFACE LITEHTML_UTF8)
target_link_libraries(deps::litehtml INTERFACE ${LITEHTML_LIBRARY} ${GUMBO_LIBRARY})
