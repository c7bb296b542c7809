/*
 * Renders a four-second looping promotional clip and encodes it with GStreamer into a QuickTime
 * file. drawFrame paints one 320 by 568 frame with cairo as a pure function of a phase from 0 to
 * 1, using mix and cycle for the sky colours. writeClip builds an appsrc, videoconvert, jpegenc,
 * qtmux, filesink pipeline, draws 96 frames into one surface, copies each into a timestamped
 * buffer and pushes it, then signals end of stream and waits for the pipeline to finish. failWith
 * prints the reason and supplies the false that writeClip returns on every failure.
 */
#include "Promotion.h"

#include <cairo.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace promotion {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 320;
constexpr int kHeight = 568;
constexpr int kFramesPerSecond = 24;
// 96 frames at phases 0, 1/96 … 95/96, so the frame after the last would be phase 1, the same
// picture as the first.
constexpr int kFrames = 4 * kFramesPerSecond;

struct Rgb {
    double r, g, b;
};

// Linear blend from a at t 0 to b at t 1.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A colour that goes once round the palette as `phase` goes from 0 to 1.
Rgb cycle(const Rgb* palette, int count, double phase) {
    // Only the fractional part of phase is used, so any phase, negative or above 1, wraps onto the
    // palette. With four colours and phase 0.3 the position is 1.2: index 1, raw t 0.2, eased by
    // smoothstep to 0.104, so the result is mostly palette[1]; the last index blends back into
    // palette[0].
    double position = (phase - std::floor(phase)) * count;
    int index = int(position) % count;
    double t = position - std::floor(position);
    t = t * t * (3 - 2 * t);
    return mix(palette[index], palette[(index + 1) % count], t);
}

// One frame of the loop; every motion is periodic in `phase` (0..1), so the last frame leads into
// the first: a sky going through the hours of a day, a sun on its circle, rolling waves, rising
// sparks, and an editing timeline whose six clips pass once under a playhead.
void drawFrame(cairo_t* cr, double phase) {
    static const Rgb kSkyTop[] = {
        {0.98, 0.42, 0.38}, {0.55, 0.25, 0.62}, {0.10, 0.35, 0.60}, {0.05, 0.55, 0.55}};
    static const Rgb kSkyBottom[] = {
        {1.0, 0.78, 0.45}, {0.95, 0.50, 0.55}, {0.40, 0.75, 0.85}, {0.55, 0.95, 0.75}};
    // angle goes once round the circle per loop; the motions below use whole multiples of it, so
    // phase 1 draws the same frame as phase 0.
    const double angle = 2 * kPi * phase;

    // The sky's top and bottom each cycle through four colours once per loop; the gradient ends at
    // 0.7 of the height and, as cairo gradients pad by default, the bottom colour continues below
    // it.
    Rgb top = cycle(kSkyTop, 4, phase), bottom = cycle(kSkyBottom, 4, phase);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHeight * 0.7);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // The sun.
    double sunX = kWidth / 2.0 + 70 * std::cos(angle), sunY = 210 + 40 * std::sin(angle);
    // The sun moves on an ellipse reaching 70 pixels sideways and 40 up and down from (160, 210);
    // its halo fades from alpha 0.55 at radius 20 to none at 110.
    cairo_pattern_t* halo = cairo_pattern_create_radial(sunX, sunY, 20, sunX, sunY, 110);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.95, 0.8, 0.55);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.95, 0.8, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    cairo_set_source_rgb(cr, 1, 0.96, 0.86);
    cairo_arc(cr, sunX, sunY, 38, 0, 2 * kPi);
    cairo_fill(cr);

    // Waves, back to front.
    static const Rgb kWaves[] = {{0.05, 0.45, 0.55}, {0.03, 0.33, 0.45}, {0.02, 0.22, 0.33}};
    for (int layer = 0; layer < 3; ++layer) {
        // Nearer layers sit lower, swing more and have shorter waves: layer 0 at 340 with
        // amplitude 10 and wavelength 160, layer 2 at 408 with 18 and 100.
        double base = 340 + layer * 34, amplitude = 10 + layer * 4, wavelength = 160 - layer * 30;
        cairo_move_to(cr, 0, kHeight);
        for (int x = 0; x <= kWidth; x += 4) {
            // Layers alternate direction and move 1, 2 and 3 cycles per loop, whole numbers, so
            // each wave returns to its starting shape.
            double y = base + amplitude * std::sin(2 * kPi * x / wavelength +
                                                   angle * (layer % 2 ? -1 : 1) * (layer + 1));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, kWidth, kHeight);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, kWaves[layer].r, kWaves[layer].g, kWaves[layer].b);
        cairo_fill(cr);
    }

    // Sparks rising, each coming back in at the bottom as it leaves at the top.
    for (int i = 0; i < 24; ++i) {
        // i × 37 mod 100 spreads the 24 sparks over distinct lanes; spark 3 gets lane 0.11.
        double lane = (i * 37 % 100) / 100.0;
        // Each spark rises 1, 2 or 3 times per loop, offset by 0.137 per spark; its alpha,
        // sin(rise × π), is 0 at both ends of the climb from y 470 to 50, so the jump back to the
        // bottom does not show.
        double rise = std::fmod(phase * (1 + i % 3) + i * 0.137, 1.0);
        double x = 16 + lane * (kWidth - 32) + 8 * std::sin(angle * 2 + i);
        double y = 470 - rise * 420;
        double alpha = std::sin(rise * kPi) * 0.8;
        cairo_set_source_rgba(cr, 0.0, 1.0, 0.75, alpha);
        cairo_arc(cr, x, y, 1.5 + (i % 3), 0, 2 * kPi);
        cairo_fill(cr);
    }

    // The editing timeline under a mint playhead.
    const double stripY = 488, stripHeight = 60, clipWidth = 74, gap = 6;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_rectangle(cr, 0, stripY - 10, kWidth, stripHeight + 20);
    cairo_fill(cr);
    static const Rgb kClips[] = {{0.98, 0.42, 0.38}, {0.30, 0.70, 0.95}, {0.99, 0.80, 0.30},
                                 {0.55, 0.40, 0.90}, {0.25, 0.85, 0.55}, {0.95, 0.55, 0.75}};
    const double pitch = clipWidth + gap;
    const double travelled = phase * 6 * pitch; // all six clips pass once per loop
    // passed counts whole clips scrolled by and the remainder shifts the strip left; at phase 0.5
    // travelled is 240, passed 3 and the shift 0, so the clip at x 8 is kClips[3].
    const int passed = int(travelled / pitch);
    // Drawing starts one pitch left of the first slot so a clip is already in place as the strip
    // slides; adding 6 keeps which non-negative for i = −1.
    for (int i = -1; i < 6; ++i) {
        int which = (i + passed + 6) % 6;
        double x = 8 + i * pitch - (travelled - passed * pitch);
        const Rgb& c = kClips[which];
        cairo_pattern_t* fill = cairo_pattern_create_linear(x, stripY, x, stripY + stripHeight);
        cairo_pattern_add_color_stop_rgb(fill, 0, c.r, c.g, c.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, c.r * 0.6, c.g * 0.6, c.b * 0.6);
        cairo_set_source(cr, fill);
        roundedRect(cr, x, stripY, clipWidth, stripHeight, 6);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
        // A small mountain on each clip, like a thumbnail.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_move_to(cr, x + 10, stripY + stripHeight - 10);
        cairo_line_to(cr, x + 30, stripY + 22);
        cairo_line_to(cr, x + 44, stripY + 38);
        cairo_line_to(cr, x + 54, stripY + 30);
        cairo_line_to(cr, x + clipWidth - 8, stripY + stripHeight - 10);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    // The playhead is drawn after the clips so it stays on top at the centre line.
    cairo_set_source_rgb(cr, 0.0, 1.0, 0.75);
    cairo_rectangle(cr, kWidth / 2.0 - 1.5, stripY - 14, 3, stripHeight + 28);
    cairo_fill(cr);
    cairo_move_to(cr, kWidth / 2.0 - 8, stripY - 18);
    cairo_line_to(cr, kWidth / 2.0 + 8, stripY - 18);
    cairo_line_to(cr, kWidth / 2.0, stripY - 8);
    cairo_close_path(cr);
    cairo_fill(cr);

    // A recording light that blinks twice per loop.
    double blink = 0.5 + 0.5 * std::cos(angle * 2);
    // cos(2 × angle) completes two cycles per loop, so the light's alpha swings between 0.4 and 1
    // twice.
    cairo_set_source_rgba(cr, 1, 0.2, 0.25, 0.4 + 0.6 * blink);
    cairo_arc(cr, 24, 28, 7, 0, 2 * kPi);
    cairo_fill(cr);
}

bool failWith(const char* what) {
    std::fprintf(stderr, "scriblo_promotion: %s\n", what);
    return false;
}

} // namespace

bool writeClip(const std::filesystem::path& folder) {
    GError* error = nullptr;
    // gst_init_check reports failure instead of ending the process; the error is cleared because
    // only the message below is printed.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        g_clear_error(&error);
        return failWith("GStreamer could not start");
    }
    const std::filesystem::path file = folder / "ClipvistaAdsInScribloV1Free.mov";
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* encoder = gst_element_factory_make("jpegenc", nullptr);
    GstElement* muxer = gst_element_factory_make("qtmux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    // None of the elements is in a bin yet, so each is still floating; ref_sink then unref
    // releases the ones that were made.
    if (!pipeline || !source || !convert || !encoder || !muxer || !sink) {
        for (GstElement* e : {pipeline, source, convert, encoder, muxer, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return failWith(
            "the GStreamer elements appsrc, videoconvert, jpegenc, qtmux or filesink are missing");
    }
    // From here the pipeline owns the elements, so unreffing the pipeline alone releases them all.
    gst_bin_add_many(GST_BIN(pipeline), source, convert, encoder, muxer, sink, nullptr);
    if (!gst_element_link_many(source, convert, encoder, muxer, sink, nullptr)) {
        gst_object_unref(pipeline);
        return failWith("the encoding pipeline does not link");
    }
    // BGRA matches the byte order of cairo's native-endian ARGB32 pixels on little-endian
    // machines; size and rate must match the frames pushed below.
    GstCaps* caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, kWidth,
                            "height", G_TYPE_INT, kHeight, "framerate", GST_TYPE_FRACTION, kFramesPerSecond,
                            1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    // GST_FORMAT_TIME makes appsrc read the buffer timestamps as times in nanoseconds.
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    g_object_set(encoder, "quality", 88, nullptr);
    g_object_set(sink, "location", file.c_str(), nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    const GstClockTime frameDuration = GST_SECOND / kFramesPerSecond;
    bool pushed = true;
    for (int i = 0; i < kFrames && pushed; ++i) {
        // Saving and restoring keeps each frame's drawing state from carrying into the next.
        cairo_save(cr);
        drawFrame(cr, double(i) / kFrames);
        cairo_restore(cr);
        // The flush makes cairo finish drawing before its pixel memory is read directly.
        cairo_surface_flush(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Each buffer holds a packed frame of 1280-byte rows, 727040 bytes; rows are copied one by
        // one because the cairo stride may be wider than 1280.
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size_t(kWidth) * 4 * kHeight, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        const unsigned char* pixels = cairo_image_surface_get_data(surface);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(map.data + size_t(y) * kWidth * 4, pixels + size_t(y) * stride, size_t(kWidth) * 4);
        gst_buffer_unmap(buffer, &map);
        // frameDuration is GST_SECOND / 24 in whole nanoseconds, 41666666, so frame i starts at i
        // times that.
        GST_BUFFER_PTS(buffer) = i * frameDuration;
        GST_BUFFER_DURATION(buffer) = frameDuration;
        // appsrc takes ownership of the buffer; the first push that does not return GST_FLOW_OK
        // ends the loop.
        pushed = gst_app_src_push_buffer(GST_APP_SRC(source), buffer) == GST_FLOW_OK;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // qtmux completes the file only once end of stream reaches it, so this comes after the last
    // push and before the wait.
    gst_app_src_end_of_stream(GST_APP_SRC(source));

    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits at most 60 seconds for end of stream or an error; a timeout leaves message null.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // Success needs every frame pushed and end of stream, not an error, as the message.
    bool ok = pushed && message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline goes to the NULL state before its last reference is dropped, so its elements
    // stop and the sink closes the file.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!ok) return failWith("encoding the clip failed");
    return true;
}

} // namespace promotion
