#pragma once
// What the build-time picture generators share: the output folder they are given, a rounded
// rectangle path and writing a Cairo picture as PNG. Header only: each generator is one program.

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <system_error>

namespace toolsupport {

// The output folder, the only argument, created if missing; none (after saying why on stderr)
// when the arguments are wrong or the folder cannot be made.
inline std::optional<std::filesystem::path> outputFolder(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return std::nullopt;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", argv[0], folder.c_str(), error.message().c_str());
        return std::nullopt;
    }
    return folder;
}

// Adds a rectangle with corners of radius r to the path.
inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    constexpr double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// Writes the picture as a PNG file and releases it.
inline bool savePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    cairo_surface_flush(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace toolsupport
