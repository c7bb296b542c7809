#include "Views/ImageEditorView/SCBImageEditorImageView.h"

#include "model/SCBFilter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/fx/Context.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ImageOps.h"

#include <cmath>
#include <numbers>

namespace {

using V = fx::Vector;

// Upright, one pixel per point, at most kMaxSourcePixels. A picture that cannot be redrawn is
// dropped (the view then shows nothing) rather than used half-normalised.
gfx::ImagePtr normalisedPhoto(gfx::ImagePtr image) {
    if (!image) return nullptr;
    if (image->orientation() != gfx::ImageOrientation::Up) {
        auto upright = gfx::redrawUpright(*image);
        if (!upright) {
            core::log("Background photo could not be turned upright: ", upright.error().description);
            return nullptr;
        }
        image = *upright;
    }
    const long long pixels = static_cast<long long>(image->pixelWidth()) * image->pixelHeight();
    if (pixels > SCBImageEditorImageView::kMaxSourcePixels) {
        const double f = std::sqrt(double(SCBImageEditorImageView::kMaxSourcePixels) / double(pixels));
        const int w = std::max(1, int(std::floor(image->pixelWidth() * f)));
        const int h = std::max(1, int(std::floor(image->pixelHeight() * f)));
        auto smaller = gfx::scaleImage(*image, w, h);
        if (!smaller) {
            core::log("Background photo could not be reduced: ", smaller.error().description);
            return nullptr;
        }
        image = *smaller;
    }
    return image->scale() == 1 ? image : image->withScale(1);
}

V vector(const core::ArchiveVector4& v) {
    return V{v.x, v.y, v.z, v.w};
}
V point(const gfx::Point& p) {
    return V{p.x, p.y};
}

// The blend an overlay item's mode names, and the share of the overlay intensity it is laid at.
struct OverlayBlend {
    const char* filter;
    double alphaFactor;
};
OverlayBlend overlayBlend(int mode) {
    static constexpr OverlayBlend kBlends[] = {
        {"CISourceOverCompositing", 1}, {"CIScreenBlendMode", 1},     {"CIOverlayBlendMode", 0.25},
        {"CILightenBlendMode", 1},      {"CILuminosityBlendMode", 1}, {"CIColorBlendMode", 1},
        {"CIMultiplyBlendMode", 1},     {"CIDivideBlendMode", 1},     {"CISoftLightBlendMode", 0.25},
    };
    // A mode outside the list (a damaged or older archive) is laid like the plain one, so the photo
    // never vanishes for it.
    if (mode < 0 || mode > 8) return kBlends[0];
    return kBlends[mode];
}

const char* gradientBlendFilterName(int mode) {
    switch (mode) {
    case 1:
        return "CIScreenBlendMode";
    case 2:
        return "CIOverlayBlendMode";
    case 3:
        return "CILightenBlendMode";
    case 4:
        return "CILuminosityBlendMode";
    case 5:
        return "CIColorBlendMode";
    default:
        return nullptr;
    }
}

bool isIdentityToneCurve(const SCBFilter& f) {
    return f.toneCurvePoint0 == gfx::Point{0, 0} && f.toneCurvePoint1 == gfx::Point{0.25, 0.25} &&
           f.toneCurvePoint2 == gfx::Point{0.5, 0.5} && f.toneCurvePoint3 == gfx::Point{0.75, 0.75} &&
           f.toneCurvePoint4 == gfx::Point{1, 1};
}

fx::Filter make(const char* name) {
    auto filter = fx::Filter::withName(name);
    // Every name used here is one of the library's; a miss is our own bug.
    if (!filter) std::abort();
    return std::move(*filter);
}

void set(fx::Filter& filter, const char* key, fx::Filter::Value value) {
    if (!filter.setValue(key, std::move(value))) std::abort();
}

} // namespace

struct SCBImageEditorImageView::Filters {
    fx::Filter controls = make("CIColorControls");
    fx::Filter exposure = make("CIExposureAdjust");
    fx::Filter blur = make("CIGaussianBlur");
    fx::Filter vibrancy = make("CIVibrance");
    fx::Filter vignette = make("CIVignette");
    fx::Filter hue = make("CIHueAdjust");
    fx::Filter colorPolynomial = make("CIColorPolynomial");
    fx::Filter toneCurve = make("CIToneCurve");
    fx::Filter gradient = make("CILinearGradient");
    fx::Filter gradientOpacity = make("CIColorMatrix");
    fx::Filter gradientBlend = make("CIScreenBlendMode");
    fx::Filter highlightShadow = make("CIHighlightShadowAdjust");
    fx::Filter filteredImageOpacity = make("CIColorMatrix");
    fx::Filter filteredImageBlend = make("CISourceOverCompositing");
    fx::Filter overlayImageOpacity = make("CIColorMatrix");
    fx::Filter noir = make("CIPhotoEffectNoir");
    fx::Filter transfer = make("CIPhotoEffectTransfer");
    fx::Filter fade = make("CIPhotoEffectFade");
    fx::Filter chrome = make("CIPhotoEffectChrome");
    fx::Filter instant = make("CIPhotoEffectInstant");
};

SCBImageEditorImageView::SCBImageEditorImageView(const gfx::Rect& frame, gfx::ImagePtr image)
    : SCBBaseView(frame)
    , m_filters(std::make_unique<Filters>())
    , m_context(std::make_unique<fx::Context>()) {
    setAutoresizesSubviews(false);
    setClipsToBounds(true);
    layer()->setContentsGravity(ui::ContentsGravity::Resize);
    setInitialImage(std::move(image));
}

SCBImageEditorImageView::~SCBImageEditorImageView() = default;

void SCBImageEditorImageView::setInitialImage(gfx::ImagePtr image) {
    m_initialImage = normalisedPhoto(std::move(image));
    const gfx::Size size = m_initialImage ? m_initialImage->size() : gfx::Size{};
    setFrame({0, 0, size.width, size.height});
    m_output = nullptr;
    m_spare = nullptr;
    m_overlayBitmaps = {};
    m_reducedPhoto = nullptr;
    m_renderedPart = {};
    layer()->setContents(nullptr);
    setNeedsRender();
}

namespace {
// Reducing by less than a fifth saves little and costs a copy of the photo.
double reducedScale(double scale) {
    return scale > 0 && scale < 0.8 ? scale : 1;
}
} // namespace

double SCBImageEditorImageView::previewScale() const {
    return reducedScale(m_liveScale ? *m_liveScale : m_shownScale);
}

void SCBImageEditorImageView::setShownScale(double scale) {
    m_shownScale = scale;
    // Only a preview coarser than is now shown is rendered again; a finer one waits for a change.
    if (m_output && previewScale() > m_outputScale) setNeedsRender();
}

void SCBImageEditorImageView::setShownRect(std::optional<gfx::Rect> rect, bool zooming) {
    m_shownRect = rect;
    m_shownZooming = zooming;
    // Drawn after the next layout pass, which renders what is missing first.
    if (m_output && !m_stale && !coversShownRect()) setNeedsLayout();
}

void SCBImageEditorImageView::beginLiveChanges(double displayScale) {
    m_liveScale = displayScale;
}

void SCBImageEditorImageView::endLiveChanges() {
    m_liveScale.reset();
    if (previewScale() == 1) m_reducedPhoto = nullptr;
    if (m_output && m_outputScale != previewScale()) setNeedsRender();
}

void SCBImageEditorImageView::setPresetfilter(SCBFilterPtr filter) {
    m_presetfilter = std::move(filter);
    setNeedsRender();
}

void SCBImageEditorImageView::setOverlay(SCBOverlayItemPtr overlay) {
    m_overlay = std::move(overlay);
    m_overlayBitmaps = {};
    setNeedsRender();
}

void SCBImageEditorImageView::setGradientBlendMode(int mode) {
    m_gradientBlendMode = mode;
    if (const char* name = gradientBlendFilterName(mode)) m_filters->gradientBlend = make(name);
}

void SCBImageEditorImageView::setNeedsRender() {
    m_stale = true;
    if (m_renderPosted || m_invalidated) return;
    // While the view is being made nobody owns it yet; its first layout pass renders.
    std::weak_ptr<ui::View> weak = weak_from_this();
    if (weak.expired()) return;
    m_renderPosted = true;
    core::dispatchMain([weak] {
        auto self = std::static_pointer_cast<SCBImageEditorImageView>(weak.lock());
        if (!self) return;
        self->m_renderPosted = false;
        self->renderIfNeeded();
    });
}

void SCBImageEditorImageView::layoutSubviews() {
    // The view is always the photo's size; the owner's scroll view scales it. Nothing here asks
    // for another layout, so no size or scale of photo can make layout and drawing call each
    // other for ever.
    renderIfNeeded();
}

void SCBImageEditorImageView::renderIfNeeded() {
    if (m_invalidated) return;
    if (m_stale) {
        render(previewScale(), Extent::Shown);
    } else if (!coversShownRect()) {
        // Scrolled or zoomed out past what was rendered: the preview at the scale it has.
        render(m_outputScale, m_shownZooming ? Extent::Whole : Extent::Shown);
    }
}

namespace {
// Source pixels rendered beyond each side of the shown part: a scroll of a few points needs no new
// render, and the screen's filter reads a pixel or two past the edge.
constexpr int kShownMargin = 32;
} // namespace

gfx::IntRect SCBImageEditorImageView::shownPart(int w, int h, double lengths, int margin) const {
    const gfx::IntRect all{0, 0, w, h};
    if (!m_shownRect) return all;
    const gfx::Rect r = *m_shownRect;
    const gfx::IntRect part = gfx::IntRect::enclosing(
        gfx::Rect{r.x() * lengths, r.y() * lengths, r.width() * lengths, r.height() * lengths});
    return gfx::IntRect{part.x - margin, part.y - margin, part.width + 2 * margin, part.height + 2 * margin}
        .intersection(all);
}

bool SCBImageEditorImageView::coversShownRect() const {
    if (!m_output || !m_initialImage) return true;
    const int w = m_output->pixelWidth(), h = m_output->pixelHeight();
    const gfx::IntRect shown = shownPart(w, h, double(w) / m_initialImage->pixelWidth(), 1);
    return shown.isEmpty() || shown.intersection(m_renderedPart) == shown;
}

bool SCBImageEditorImageView::isOutputWhole() const {
    return m_output && !m_stale && !m_previewReduced &&
           m_renderedPart == gfx::IntRect{0, 0, m_output->pixelWidth(), m_output->pixelHeight()};
}

fx::Image SCBImageEditorImageView::run(fx::Filter& filter, const fx::Image& input) {
    set(filter, fx::kCIInputImageKey, input);
    return filter.outputImage();
}

fx::Image SCBImageEditorImageView::buildChain(const gfx::ImagePtr& source, double scale) {
    Filters& f = *m_filters;
    // Adjustments.
    fx::Image adjusted = fx::Image::withImage(source);
    if (m_brightness != 0 || m_contrast != 1 || m_saturation != 1) {
        f.controls.setDefaults();
        set(f.controls, fx::kCIInputBrightnessKey, m_brightness);
        set(f.controls, fx::kCIInputContrastKey, m_contrast);
        set(f.controls, fx::kCIInputSaturationKey, m_saturation);
        adjusted = run(f.controls, adjusted);
    }
    if (m_exposure != 0) {
        set(f.exposure, fx::kCIInputEVKey, m_exposure);
        adjusted = run(f.exposure, adjusted);
    }
    if (m_vibrancy != 0) {
        set(f.vibrancy, "inputAmount", m_vibrancy);
        adjusted = run(f.vibrancy, adjusted);
    }
    if (m_blur != 0) {
        set(f.blur, "inputRadius", m_blur * scale);
        adjusted = run(f.blur, adjusted);
    }
    if (m_vignette != 0) {
        set(f.vignette, "inputIntensity", m_vignette);
        adjusted = run(f.vignette, adjusted);
    }

    fx::Image filtered = adjusted;
    if (m_presetfilter) {
        filtered = applyPreset(*m_presetfilter, adjusted, scale);
        // The preset is weighed against the adjusted photo, never the untouched one.
        if (m_presetFilterIntensity < 1) {
            f.filteredImageOpacity.setDefaults();
            set(f.filteredImageOpacity, "inputAVector", V{0, 0, 0, m_presetFilterIntensity});
            const fx::Image weakened = run(f.filteredImageOpacity, filtered);
            set(f.filteredImageBlend, fx::kCIInputBackgroundImageKey, adjusted);
            filtered = run(f.filteredImageBlend, weakened);
        }
    }
    if (m_overlay)
        filtered = applyOverlay(filtered, {double(source->pixelWidth()), double(source->pixelHeight())});
    return filtered;
}

fx::Image SCBImageEditorImageView::applyPreset(const SCBFilter& p, const fx::Image& input, double scale) {
    Filters& f = *m_filters;
    fx::Image image = input;
    if (!(p.brightness == 0 && p.contrast == 1 && p.saturation == 1)) {
        set(f.controls, fx::kCIInputBrightnessKey, p.brightness);
        set(f.controls, fx::kCIInputContrastKey, p.contrast);
        set(f.controls, fx::kCIInputSaturationKey, p.saturation);
        image = run(f.controls, image);
    }
    if (p.exposure != 0) {
        set(f.exposure, fx::kCIInputEVKey, p.exposure);
        image = run(f.exposure, image);
    }
    if (p.blur != 0) {
        set(f.blur, "inputRadius", p.blur * scale);
        image = run(f.blur, image);
    }
    if (p.vibrancy != 0) {
        set(f.vibrancy, "inputAmount", p.vibrancy);
        image = run(f.vibrancy, image);
    }
    if (p.hue != 0) {
        // The preset keeps degrees; the filter turns by radians.
        set(f.hue, "inputAngle", p.hue * std::numbers::pi / 180);
        image = run(f.hue, image);
    }
    if (p.redColorLevel || p.greenColorLevel || p.blueColorLevel || p.alphaColorLevel) {
        // An absent channel keeps the identity (0, 1, 0, 0).
        f.colorPolynomial.setDefaults();
        const std::pair<const char*, const std::optional<core::ArchiveVector4>*> levels[] = {
            {"inputRedCoefficients", &p.redColorLevel},
            {"inputGreenCoefficients", &p.greenColorLevel},
            {"inputBlueCoefficients", &p.blueColorLevel},
            {"inputAlphaCoefficients", &p.alphaColorLevel},
        };
        for (const auto& [key, level] : levels)
            if (*level) set(f.colorPolynomial, key, vector(**level));
        image = run(f.colorPolynomial, image);
    }
    if (!isIdentityToneCurve(p)) {
        set(f.toneCurve, "inputPoint0", point(p.toneCurvePoint0));
        set(f.toneCurve, "inputPoint1", point(p.toneCurvePoint1));
        set(f.toneCurve, "inputPoint2", point(p.toneCurvePoint2));
        set(f.toneCurve, "inputPoint3", point(p.toneCurvePoint3));
        set(f.toneCurve, "inputPoint4", point(p.toneCurvePoint4));
        image = run(f.toneCurve, image);
    }
    if (p.gradientOpacity != 0) {
        f.gradient.setDefaults();
        set(f.gradient, "inputPoint0", V{p.gradientVector1.dx * scale, p.gradientVector1.dy * scale});
        set(f.gradient, "inputPoint1", V{p.gradientVector2.dx * scale, p.gradientVector2.dy * scale});
        if (p.gradientColor1) (void)f.gradient.setValue("inputColor0", *p.gradientColor1);
        if (p.gradientColor2) (void)f.gradient.setValue("inputColor1", *p.gradientColor2);
        f.gradientOpacity.setDefaults();
        set(f.gradientOpacity, "inputAVector", V{0, 0, 0, p.gradientOpacity});
        const fx::Image gradient = run(f.gradientOpacity, f.gradient.outputImage());
        set(f.gradientBlend, fx::kCIInputBackgroundImageKey, image);
        image = run(f.gradientBlend, gradient);
    }
    if (p.highlightAmount != 0 || p.shadowAmount != 0) {
        set(f.highlightShadow, "inputHighlightAmount", p.highlightAmount);
        set(f.highlightShadow, "inputShadowAmount", p.shadowAmount);
        image = run(f.highlightShadow, image);
    }
    const std::pair<bool, fx::Filter*> effects[] = {
        {p.hasNoirEffect, &f.noir},     {p.hasTransferEffect, &f.transfer}, {p.hasFadeEffect, &f.fade},
        {p.hasChromeEffect, &f.chrome}, {p.hasInstantEffect, &f.instant},
    };
    for (const auto& [on, filter] : effects)
        if (on) image = run(*filter, image);
    return image;
}

const gfx::ImagePtr& SCBImageEditorImageView::overlayBitmap(gfx::Size size) {
    if (m_overlayBitmapFrom != m_overlay->image) {
        m_overlayBitmaps = {};
        m_overlayBitmapFrom = m_overlay->image;
    }
    // One for the photo's own size (the output and the cuts), one for a reduced preview, so that
    // renders of both kinds one after the other do not redraw the overlay each time.
    const bool own = m_initialImage && size == m_initialImage->size();
    gfx::ImagePtr& bitmap = m_overlayBitmaps[own ? 0 : 1];
    if (bitmap && bitmap->size() == size) return bitmap;
    bitmap = nullptr;
    if (!m_overlay->image || size.width <= 0 || size.height <= 0) return bitmap;
    const double w = size.width, h = size.height;
    // A square of the longer side, centred: the parts beyond the photo are cut off. Drawing into
    // a bitmap of the photo's size also bounds the overlay's pixels by the photo's.
    const gfx::Rect square = w > h ? gfx::Rect{0, -(w - h) / 2, w, w} : gfx::Rect{-(h - w) / 2, 0, h, h};
    if (m_overlay->image->orientation() == gfx::ImageOrientation::Up) {
        auto made = gfx::Image::create(int(w), int(h));
        if (!made) return bitmap;
        gfx::drawImageScaled(*m_overlay->image, **made, square, {0, 0, w, h});
        bitmap = *made;
        return bitmap;
    }
    auto context = gfx::Context::create({w, h});
    if (!context) return bitmap;
    (*context)->drawImage(*m_overlay->image, square);
    if (auto image = (*context)->makeImage()) bitmap = *image;
    return bitmap;
}

fx::Image SCBImageEditorImageView::applyOverlay(const fx::Image& background, gfx::Size size) {
    Filters& f = *m_filters;
    const gfx::ImagePtr& bitmap = overlayBitmap(size);
    if (!bitmap) return background;
    const OverlayBlend blend = overlayBlend(m_overlay->blendMode);
    f.overlayImageOpacity.setDefaults();
    set(f.overlayImageOpacity, "inputAVector", V{0, 0, 0, m_overlayIntensity * blend.alphaFactor});
    const fx::Image overlay = run(f.overlayImageOpacity, fx::Image::withImage(bitmap));
    fx::Filter blendFilter = make(blend.filter);
    set(blendFilter, fx::kCIInputBackgroundImageKey, background);
    return run(blendFilter, overlay);
}

const gfx::ImagePtr& SCBImageEditorImageView::reducedPhoto(double scale) {
    if ((m_reducedPhoto && m_reducedScale == scale) || !m_initialImage) return m_reducedPhoto;
    m_reducedPhoto = nullptr;
    m_reducedScale = scale;
    const int w = std::max(1, int(std::lround(m_initialImage->pixelWidth() * scale)));
    const int h = std::max(1, int(std::lround(m_initialImage->pixelHeight() * scale)));
    if (auto reduced = gfx::scaleImage(*m_initialImage, w, h)) m_reducedPhoto = *reduced;
    return m_reducedPhoto;
}

void SCBImageEditorImageView::render(double scale, Extent extent) {
    m_stale = false;
    if (!m_initialImage) {
        m_output = nullptr;
        layer()->setContents(nullptr);
        return;
    }
    const gfx::ImagePtr& reduced = scale >= 1 ? m_initialImage : reducedPhoto(scale);
    const gfx::ImagePtr& source = reduced ? reduced : m_initialImage;
    const bool isReduced = source != m_initialImage;
    const int w = source->pixelWidth(), h = source->pixelHeight();
    const double lengths = isReduced ? double(w) / m_initialImage->pixelWidth() : 1;
    // Write into the spare bitmap unless it has another size or someone outside still holds it
    // (an image handed out stays as it was).
    if (!m_spare || m_spare.use_count() > 1 || m_spare->pixelWidth() != w || m_spare->pixelHeight() != h) {
        auto fresh = gfx::Image::createUncleared(w, h);
        if (!fresh) {
            core::log("Photo preview could not be allocated: ", fresh.error().description);
            return;
        }
        m_spare = *fresh;
    }
    const gfx::IntRect part =
        extent == Extent::Whole ? gfx::IntRect{0, 0, w, h} : shownPart(w, h, lengths, kShownMargin);
    if (part.isEmpty()) {
        // Nothing of the photo is shown: nothing of the preview is current.
        m_renderedPart = {};
        return;
    }
    ++m_renderCount;
    uint8_t* const origin = m_spare->data() + size_t(part.y) * m_spare->stride() + size_t(part.x) * 4;
    auto rendered =
        m_context->render(buildChain(source, lengths), fx::Extent{part.x, part.y, part.width, part.height},
                          fx::ARGB32Pixels{origin, part.width, part.height, m_spare->stride()});
    if (!rendered) {
        core::log("Photo filters could not be rendered: ", rendered.error().description);
        return;
    }
    m_spare->markDirty();
    m_renderedPart = part;
    std::swap(m_output, m_spare);
    m_previewReduced = isReduced;
    m_outputScale = isReduced ? scale : 1;
    // The layer stretches a reduced preview over the photo's bounds.
    layer()->setContents(m_output);
}

gfx::ImagePtr SCBImageEditorImageView::getOutputImage() {
    // The output is always full resolution, also while live changes show a reduced preview.
    if (m_invalidated) return nullptr;
    if (!isOutputWhole()) render(1, Extent::Whole);
    return m_output;
}

gfx::ImagePtr SCBImageEditorImageView::finalOutputImage() {
    return getOutputImage();
}

gfx::ImagePtr SCBImageEditorImageView::getOutputImageCroppingWithFrame(const gfx::Rect& frame,
                                                                       gfx::Size resolution,
                                                                       bool transparent) {
    const gfx::Rect rounded{std::floor(float(frame.origin.x)), std::floor(float(frame.origin.y)),
                            std::ceil(float(frame.size.width)), std::ceil(float(frame.size.height))};
    if (m_invalidated) return nullptr;
    // Without a current full-resolution result, only the part cut out is rendered (the chain gives
    // the same pixels for a part as for the whole), not all of the photo. The preview is left as
    // it is; its own render follows on the run loop.
    if (!isOutputWhole() && m_initialImage) {
        const gfx::IntRect all{0, 0, m_initialImage->pixelWidth(), m_initialImage->pixelHeight()};
        const gfx::IntRect cut =
            gfx::IntRect{int(rounded.x()), int(rounded.y()), int(rounded.width()), int(rounded.height())}
                .intersection(all);
        if (cut.isEmpty()) return nullptr;
        // With the pixels the fit's filter reads beyond the cut's edges.
        const int m = gfx::kResamplingReach;
        const gfx::IntRect part =
            gfx::IntRect{cut.x - m, cut.y - m, cut.width + 2 * m, cut.height + 2 * m}.intersection(all);
        if (part != all) {
            auto pixels = m_context->createImage(buildChain(m_initialImage, 1),
                                                 fx::Extent{part.x, part.y, part.width, part.height});
            if (!pixels) {
                core::log("Photo filters could not be rendered: ", pixels.error().description);
                return nullptr;
            }
            return cropImage(*pixels, rounded.offsetBy(-part.x, -part.y), resolution, transparent);
        }
    }
    return cropImage(getOutputImage(), rounded, resolution, transparent);
}

gfx::Rect SCBImageEditorImageView::fittedRect(double cw, double ch, double W, double H) {
    // Which side decides the scale; that side then fills its target exactly.
    enum class By { Width, Height } by;
    if (W > H)
        by = cw > ch && ch <= H ? By::Width : By::Height;
    else if (W == H)
        by = cw <= ch ? By::Height : By::Width;
    else
        by = cw > ch || cw > W ? By::Width : By::Height;
    const double t = by == By::Width ? W / cw : H / ch;
    const double dw = by == By::Width ? W : std::floor(t * cw);
    const double dh = by == By::Height ? H : std::floor(t * ch);
    return {std::floor((W - dw) / 2), std::floor((H - dh) / 2), dw, dh};
}

gfx::ImagePtr SCBImageEditorImageView::cropImage(const gfx::ImagePtr& image, const gfx::Rect& rect,
                                                 gfx::Size resolution, bool transparent) {
    if (!image) return nullptr;
    const double s = image->scale();
    const int pw = image->pixelWidth(), ph = image->pixelHeight();
    const gfx::IntRect cut =
        gfx::IntRect{int(std::floor(rect.origin.x * s)), int(std::floor(rect.origin.y * s)),
                     int(std::floor(rect.size.width * s)), int(std::floor(rect.size.height * s))}
            .intersection({0, 0, pw, ph});
    if (cut.isEmpty()) return nullptr;
    const double W = std::floor(float(resolution.width)), H = std::floor(float(resolution.height));
    if (!(W > 0) || !(H > 0)) return nullptr;
    const gfx::Rect drawn = fittedRect(cut.width, cut.height, W, H);
    const bool upright = image->orientation() == gfx::ImageOrientation::Up;
    // All of the picture at its own size: the picture itself (it is never written once handed out).
    if (upright && cut == gfx::IntRect{0, 0, pw, ph} && W == pw && H == ph && drawn == gfx::Rect{0, 0, W, H})
        return s == 1 ? image : image->withScale(1);
    auto context = gfx::Context::create({W, H});
    if (!context) return nullptr;
    gfx::Context& cx = **context;
    if (!transparent) {
        cx.setFillColor(gfx::Color::white());
        cx.fillRect({0, 0, W, H});
    }
    if (upright) {
        // The cut is drawn straight from the picture, no copy of it made: the whole picture is
        // placed so that the cut lands on the drawn rectangle, and clipped to it.
        const double fx = drawn.width() / cut.width, fy = drawn.height() / cut.height;
        gfx::drawImageScaled(*image, *cx.target(),
                             {drawn.x() - cut.x * fx, drawn.y() - cut.y * fy, pw * fx, ph * fy}, drawn);
    } else {
        auto piece = gfx::cropImage(*image, cut);
        if (!piece) return nullptr;
        cx.drawImage(**piece, drawn);
    }
    return cx.target();
}

void SCBImageEditorImageView::invalidate() {
    m_invalidated = true;
    m_context.reset();
    m_output = nullptr;
    m_spare = nullptr;
    m_overlayBitmaps = {};
    layer()->setContents(nullptr);
}
