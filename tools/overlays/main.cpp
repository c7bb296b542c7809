// scriblo_resgen OUTPUT_FOLDER RESOURCES_FOLDER [NAME_FILTER]
// Draws the application's generated pictures into OUTPUT_FOLDER: the overlays
// at full size with their thumbnails, one preview per look of the "Filters"
// list, and one thumbnail per ratio of the "CropRatios" list (at two pixels a
// point), both read from RESOURCES_FOLDER, the handles of canvas elements and
// the "no overlay" tile. Pictures are independent, so they are drawn on every
// core.
// NAME_FILTER (a substring) limits the run to matching pictures, to look at a
// few while working on them.

#include "Canvas.h"
#include "Handles.h"
#include "Overlays.h"
#include "Previews.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kOverlaySide = 1600;
constexpr int kThumbnailSide = 240;

struct Job {
    std::string name;
    std::function<bool()> run;
};

// The thumbnail of a transparent overlay is shown on a dark photo-like
// backdrop, so its marks read. A fine texture (film grain) would average out to
// a flat tone over the whole picture, so its thumbnail shows the middle of the
// picture at half size, where its grain, scratches and dust show.
bool writeThumbnail(const resgen::Canvas& full, const std::filesystem::path& path, bool transparent,
                    bool detail) {
    resgen::Canvas thumbnail(kThumbnailSide, kThumbnailSide);
    if (transparent) {
        cairo_pattern_t* backdrop = cairo_pattern_create_linear(0, 0, 0, kThumbnailSide);
        cairo_pattern_add_color_stop_rgb(backdrop, 0, 0.35, 0.42, 0.5);
        cairo_pattern_add_color_stop_rgb(backdrop, 1, 0.16, 0.18, 0.22);
        cairo_set_source(thumbnail.cr(), backdrop);
        cairo_paint(thumbnail.cr());
        cairo_pattern_destroy(backdrop);
    } else {
        thumbnail.fill(0, 0, 0);
    }
    if (detail) {
        cairo_t* cr = thumbnail.cr();
        cairo_save(cr);
        cairo_scale(cr, 0.5, 0.5);
        cairo_set_source_surface(cr, full.surface(), -(full.width() - 2.0 * kThumbnailSide) / 2,
                                 -(full.height() - 2.0 * kThumbnailSide) / 2);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        thumbnail.drawScaled(full);
    }
    return resgen::writeJpeg(thumbnail, path, 88);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER RESOURCES_FOLDER [NAME_FILTER]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::string only = argc > 3 ? argv[3] : "";
    std::error_code ignored;
    for (const char* folder : {"Overlays", "FilterPreviews", "CropRatios", "Elements"})
        std::filesystem::create_directories(output / folder, ignored);

    std::vector<Job> jobs;
    for (const resgen::OverlaySpec& spec : resgen::overlaySpecs()) {
        jobs.push_back({spec.fileBase, [spec, folder = output / "Overlays"] {
                            resgen::Canvas canvas(kOverlaySide, kOverlaySide);
                            resgen::paintOverlay(canvas, spec);
                            const bool written =
                                spec.png ? resgen::writePng(canvas, folder / (spec.fileBase + ".png"))
                                         : resgen::writeJpeg(canvas, folder / (spec.fileBase + ".jpg"), 85);
                            return written &&
                                   writeThumbnail(canvas, folder / (spec.fileBase + "_thumbnail.jpg"),
                                                  spec.png, resgen::isFineTexture(spec.kind));
                        }});
    }
    const std::filesystem::path resources = argv[2];
    auto looks = resgen::readLooks(resources / "Filters.plist");
    auto ratios = resgen::readRatios(resources / "CropRatios.plist");
    if (!looks || !ratios) {
        std::fprintf(stderr, "cannot read Filters.plist or CropRatios.plist in %s\n", argv[2]);
        return 1;
    }
    for (const resgen::Look& look : *looks) {
        jobs.push_back({look.imageName, [look, folder = output / "FilterPreviews"] {
                            return resgen::writeFilterPreview(look, folder / (look.imageName + ".jpg"));
                        }});
    }
    for (const resgen::RatioThumbnail& ratio : *ratios) {
        jobs.push_back({ratio.imageName, [ratio, folder = output / "CropRatios"] {
                            return resgen::writeRatioThumbnail(ratio, folder / (ratio.imageName + "@2x.png"));
                        }});
    }
    jobs.push_back({"ElementRotateAndScaleIcon", [folder = output / "Elements"] {
                        return resgen::writeRotateAndScaleHandle(folder / "ElementRotateAndScaleIcon.png");
                    }});
    jobs.push_back({"ElementDeleteIcon", [folder = output / "Elements"] {
                        return resgen::writeDeleteHandle(folder / "ElementDeleteIcon.png");
                    }});
    jobs.push_back({"NoOverlay", [folder = output / "Overlays"] {
                        return resgen::writeNoOverlay(folder / "NoOverlay.png");
                    }});
    if (!only.empty())
        std::erase_if(jobs, [&](const Job& job) { return job.name.find(only) == std::string::npos; });

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex report;
    auto worker = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].run()) {
                failed = true;
                std::lock_guard lock(report);
                std::fprintf(stderr, "could not write %s\n", jobs[i].name.c_str());
            }
        }
    };
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back(worker);
    for (auto& thread : threads)
        thread.join();
    return failed ? 1 : 0;
}
