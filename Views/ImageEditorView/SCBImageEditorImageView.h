#pragma once
// SCBImageEditorImageView shows the background photo of a design through its filter chain: the
// user's seven adjustments, then a preset colour filter at an intensity, then an overlay picture
// laid with a blend mode at an intensity. It also hands out the filtered photo at full resolution
// and a copy cut to a frame and fitted into an output size (the export and the crop screen).
//
// The view is laid out at the photo's own size (its owner scales it). The preview is rendered at the
// resolution the photo is shown at when that is well below the photo's own (the owner says how it
// is shown: setShownScale), so that a change costs a render of the pixels seen; the chain then runs
// on a reduced copy of the photo. When only a part of the photo is shown (zoomed in: setShownRect),
// only that part of the preview, and a small margin around it, is rendered; the rest of the
// preview's bitmap is not kept current and must not be shown. Setters store their value and mark the result
// stale; the chain runs once on the next turn of the main run loop however many setters ran before it (a
// slider's burst of moves costs one render), and any getter of the result renders first when it is stale, so
// a getter right after a setter sees the new value. Main thread only.
//
// While the user drags a slider, the owner may ask for a live preview at a given resolution
// (beginLiveChanges), whatever the shown scale; endLiveChanges() renders the preview again at the
// shown resolution. The output image is always rendered at full resolution.
//
// A photo is used upright at one pixel per point; one larger than kMaxSourcePixels is scaled down
// to that many pixels first, so no outside picture can make the float working buffers unbounded.

#include "Views/ImageEditorView/Forward.h"
#include "foundation/SCBBaseView.h"
#include "model/Forward.h"
#include "platform/fx/Filter.h"
#include "platform/gfx/Image.h"

#include <array>
#include <memory>
#include <optional>

namespace fx {
class Context;
}

class SCBImageEditorImageView : public SCBBaseView {
public:
    // 4096 x 4096: well above the 1600 x 1600 output canvas and any crop screen's need.
    static constexpr long long kMaxSourcePixels = 4096LL * 4096;

    // The frame is (0, 0, photo size); the view sizes itself to the photo whatever it is given.
    SCBImageEditorImageView(const gfx::Rect& frame, gfx::ImagePtr image);
    ~SCBImageEditorImageView() override;

    // The photo (after the upright, scale and size normalisation above). Setting it keeps every
    // parameter and sizes the view to the new photo.
    const gfx::ImagePtr& initialImage() const { return m_initialImage; }
    void setInitialImage(gfx::ImagePtr image);

    // The seven adjustments; neutral at brightness 0, contrast 1, saturation 1, the rest 0.
    double brightness() const { return m_brightness; }
    void setBrightness(double value) { change(m_brightness, value); }
    double contrast() const { return m_contrast; }
    void setContrast(double value) { change(m_contrast, value); }
    double saturation() const { return m_saturation; }
    void setSaturation(double value) { change(m_saturation, value); }
    double exposure() const { return m_exposure; }
    void setExposure(double value) { change(m_exposure, value); }
    double vibrancy() const { return m_vibrancy; }
    void setVibrancy(double value) { change(m_vibrancy, value); }
    double blur() const { return m_blur; }
    void setBlur(double value) { change(m_blur, value); }
    double vignette() const { return m_vignette; }
    void setVignette(double value) { change(m_vignette, value); }

    const SCBFilterPtr& presetfilter() const { return m_presetfilter; }
    void setPresetfilter(SCBFilterPtr filter);
    double presetFilterIntensity() const { return m_presetFilterIntensity; }
    void setPresetFilterIntensity(double value) { change(m_presetFilterIntensity, value); }
    const SCBOverlayItemPtr& overlay() const { return m_overlay; }
    void setOverlay(SCBOverlayItemPtr overlay);
    double overlayIntensity() const { return m_overlayIntensity; }
    void setOverlayIntensity(double value) { change(m_overlayIntensity, value); }

    // How a preset's gradient is laid over the photo: 1 Screen (the start), 2 Overlay, 3 Lighten,
    // 4 Luminosity, 5 Color; any other value is stored and keeps the current blend. Does not redraw.
    int gradientBlendMode() const { return m_gradientBlendMode; }
    void setGradientBlendMode(int mode);

    // The filtered photo at full resolution, scale 1; none without a photo or after invalidate().
    gfx::ImagePtr getOutputImage();
    // getOutputImage() cut to `frame` (photo pixels; origin rounded down, size up) and fitted into
    // `resolution` by cropImage().
    gfx::ImagePtr getOutputImageCroppingWithFrame(const gfx::Rect& frame, gfx::Size resolution,
                                                  bool transparent);
    // A bitmap of exactly `resolution` (whole pixels, scale 1) with the part of `image` inside `rect`
    // (points of the image) scaled to fill it along one side and centred; the rest is white,
    // transparent when `transparent` is set. None when nothing of the image lies in the rect.
    static gfx::ImagePtr cropImage(const gfx::ImagePtr& image, const gfx::Rect& rect, gfx::Size resolution,
                                   bool transparent);
    // The scale cropImage() fits a cut of cw x ch pixels into W x H with, and the drawn rectangle.
    static gfx::Rect fittedRect(double cw, double ch, double W, double H);

    // The picture the view shows now.
    gfx::ImagePtr finalOutputImage();

    // The screen's pixels per photo pixel as the photo is shown now (1 until told). Below 0.8 the
    // preview is rendered at that resolution; a scale that needs more detail than the preview has
    // renders it again.
    void setShownScale(double scale);
    // `displayScale` as above, for the renders until endLiveChanges(); at 0.8 or more they are at
    // full resolution.
    // The part of the photo the window shows now (photo pixels; none: all of it). A part that the
    // preview does not cover yet is rendered at the next layout pass, before it is drawn. While a
    // pinch goes on (`zooming`) such a part renders all of the preview at once, so that a pinch
    // outwards costs one render rather than one at every step.
    void setShownRect(std::optional<gfx::Rect> rect, bool zooming = false);
    void beginLiveChanges(double displayScale);
    void endLiveChanges();
    bool isPreviewReduced() const { return m_previewReduced; }
    // The part of the preview's bitmap rendered for the current parameters (its pixels).
    gfx::IntRect renderedPart() const { return m_renderedPart; }

    // Renders now when the result is stale (the owner's frame tick; a getter does it by itself).
    void renderIfNeeded();
    // Renders are counted, for tests of the coalescing.
    int renderCount() const { return m_renderCount; }

    // Gives up the working buffers; afterwards the view draws nothing and renders nothing.
    void invalidate();

    void layoutSubviews() override;

private:
    template <typename T> void change(T& field, T value) {
        if (field == value) return;
        field = value;
        setNeedsRender();
    }
    void setNeedsRender();
    // The chain for the current parameters.
    // The chain for the current parameters on `source`, which is the photo reduced by `scale`
    // (1 for the photo itself): lengths in photo pixels (blur radius, gradient points) scale too.
    fx::Image buildChain(const gfx::ImagePtr& source, double scale);
    fx::Image applyPreset(const SCBFilter& preset, const fx::Image& input, double scale);
    fx::Image applyOverlay(const fx::Image& background, gfx::Size size);
    fx::Image run(fx::Filter& filter, const fx::Image& input);
    // The overlay drawn as a square of the photo's longer side, centred, cut to the photo, into a
    // bitmap of `size` pixels (the photo's, or its reduced copy's); each kept until the overlay,
    // the photo or the reduced size changes.
    const gfx::ImagePtr& overlayBitmap(gfx::Size size);
    // The scale the preview is rendered at now: the live or the shown one, or 1 (full resolution).
    double previewScale() const;
    // The photo reduced by `scale`, made once per photo and scale.
    const gfx::ImagePtr& reducedPhoto(double scale);
    // Renders the preview at `scale` (1: the full-resolution output): all of it, or only the part
    // shown and its margin.
    enum class Extent { Whole, Shown };
    void render(double scale, Extent extent);
    // The part of a preview bitmap of w x h pixels, `lengths` of them a photo pixel, to render for
    // the shown rect (with a margin); the whole bitmap when all of the photo is shown.
    gfx::IntRect shownPart(int w, int h, double lengths, int margin) const;
    // Whether the output is the whole photo at full resolution for the current parameters.
    bool isOutputWhole() const;
    // Whether the preview's rendered part holds all of the shown rect.
    bool coversShownRect() const;

    gfx::ImagePtr m_initialImage;
    double m_brightness = 0;
    double m_contrast = 1;
    double m_saturation = 1;
    double m_exposure = 0;
    double m_vibrancy = 0;
    double m_blur = 0;
    double m_vignette = 0;
    SCBFilterPtr m_presetfilter;
    double m_presetFilterIntensity = 0;
    SCBOverlayItemPtr m_overlay;
    double m_overlayIntensity = 0;
    int m_gradientBlendMode = 1;

    // One filter object per kind, made once; every pass sets their inputs afresh.
    struct Filters;
    std::unique_ptr<Filters> m_filters;
    std::unique_ptr<fx::Context> m_context;

    // The rendered result and the spare bitmap the next render writes into (the layer shows one
    // while the other is written).
    gfx::ImagePtr m_output;
    gfx::ImagePtr m_spare;
    std::array<gfx::ImagePtr, 2> m_overlayBitmaps; // at the photo's own size, at a reduced one
    gfx::ImagePtr m_overlayBitmapFrom;
    std::optional<double> m_liveScale; // while live changes last
    double m_shownScale = 1;
    std::optional<gfx::Rect> m_shownRect;
    bool m_shownZooming = false;
    gfx::IntRect m_renderedPart;
    double m_outputScale = 1; // the scale the preview shown now was rendered at
    gfx::ImagePtr m_reducedPhoto;
    double m_reducedScale = 1;
    bool m_previewReduced = false;
    bool m_stale = true;
    bool m_renderPosted = false;
    bool m_invalidated = false;
    int m_renderCount = 0;
};
