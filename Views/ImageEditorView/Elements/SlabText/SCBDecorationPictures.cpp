#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"

#include "content/SCBContentManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <cmath>

namespace {

// Deeper levels would only be asked for pictures shown a few pixels wide.
constexpr int kDeepestLevel = 10;

int sideAtLevel(int side, int level) {
    return std::max(1, int(std::lround(std::ldexp(double(side), -level))));
}

// The whole pixels that cover `pixels`. The count comes down a chain of transforms, and a design
// opened again has its perspective back at the single precision its project file keeps, so the 105
// pixels a picture covered on the edited element may come back as 105.0000016: a count less than
// 1/256 pixel past a whole number is that number, so both draw the same picture rather than one a
// pixel larger.
double wholePixelsCovering(double pixels) {
    constexpr double kSlack = 1.0 / 256;
    return std::ceil(pixels - kSlack);
}

size_t bytesOf(const gfx::Image& image) {
    return size_t(image.stride()) * size_t(image.pixelHeight());
}

} // namespace

SCBDecorationPictures& SCBDecorationPictures::shared() {
    static SCBDecorationPictures pictures;
    return pictures;
}

gfx::ImagePtr SCBDecorationPictures::cached(const Key& key) {
    std::lock_guard lock(m_mutex);
    const gfx::ImagePtr* picture = m_levels.find(key);
    return picture ? *picture : nullptr;
}

void SCBDecorationPictures::insert(const Key& key, const gfx::ImagePtr& picture) {
    std::lock_guard lock(m_mutex);
    if (m_levels.contains(key)) return; // made meanwhile by another thread
    m_levels.insert(key, picture, bytesOf(*picture));
    // The picture just made stays, even alone above the budget.
    m_levels.evictTo(m_budget, 1);
}

gfx::ImagePtr SCBDecorationPictures::decode(const std::string& name) {
    {
        // A name that did not decode is not tried again.
        std::lock_guard lock(m_mutex);
        if (const auto known = m_decoded.find(name); known != m_decoded.end() && !known->second)
            return nullptr;
    }
    // Decoded outside the lock: other threads keep drawing the pictures they have meanwhile.
    gfx::ImagePtr made = SCBContentManager::resourceImageNamed(name);
    std::lock_guard lock(m_mutex);
    m_decoded[name] =
        made ? std::optional<Decoded>(Decoded{made->pixelWidth(), made->pixelHeight(), made->scale()})
             : std::nullopt;
    std::erase_if(m_lastDecoded, [&](const auto& kept) { return kept.first == name; });
    if (made) {
        m_lastDecoded.emplace_front(name, made);
        if (m_lastDecoded.size() > kDecodedKept) m_lastDecoded.pop_back();
    }
    return made;
}

gfx::ImagePtr SCBDecorationPictures::picture(const std::string& name, int level) {
    level = std::clamp(level, 0, kDeepestLevel);
    if (name.empty()) return nullptr;
    const Key key{name, level};
    if (gfx::ImagePtr hit = cached(key)) return hit;
    // A smaller level is made from the decoded picture, which is kept only when it is itself
    // shown: large pictures mostly are not, and would crowd out the small copies in use.
    gfx::ImagePtr decoded = level == 0 ? nullptr : cached({name, 0});
    if (!decoded) {
        std::lock_guard lock(m_mutex);
        for (const auto& [kept, picture] : m_lastDecoded)
            if (kept == name) decoded = picture;
    }
    if (!decoded) decoded = decode(name);
    if (!decoded) return nullptr;
    gfx::ImagePtr made = decoded;
    if (level > 0) {
        auto scaled = gfx::scaleImage(*decoded, sideAtLevel(decoded->pixelWidth(), level),
                                      sideAtLevel(decoded->pixelHeight(), level));
        if (!scaled) return nullptr;
        made = *scaled;
    }
    insert(key, made);
    return made;
}

std::optional<SCBDecorationPictures::Decoded> SCBDecorationPictures::decoded(const std::string& name) {
    if (name.empty()) return std::nullopt;
    {
        std::lock_guard lock(m_mutex);
        if (const auto known = m_decoded.find(name); known != m_decoded.end()) return known->second;
    }
    decode(name);
    std::lock_guard lock(m_mutex);
    const auto known = m_decoded.find(name);
    return known != m_decoded.end() ? known->second : std::nullopt;
}

std::optional<gfx::Size> SCBDecorationPictures::pictureSize(const std::string& name) {
    const std::optional<Decoded> made = decoded(name);
    if (!made) return std::nullopt;
    return gfx::Size{made->pixelWidth / made->scale, made->pixelHeight / made->scale};
}

std::optional<gfx::Size> SCBDecorationPictures::pixelSize(const std::string& name) {
    const std::optional<Decoded> made = decoded(name);
    if (!made) return std::nullopt;
    return gfx::Size{double(made->pixelWidth), double(made->pixelHeight)};
}

gfx::ImagePtr SCBDecorationPictures::pictureCovering(const std::string& name, gfx::Size pixels) {
    const std::optional<Decoded> made = decoded(name);
    if (!made) return nullptr;
    int level = 0;
    while (level < kDeepestLevel && sideAtLevel(made->pixelWidth, level + 1) >= pixels.width &&
           sideAtLevel(made->pixelHeight, level + 1) >= pixels.height)
        ++level;
    return picture(name, level);
}

void SCBDecorationPictures::setBudget(size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_budget = bytes;
    m_levels.evictTo(m_budget, 1);
}

size_t SCBDecorationPictures::bytesUsed() const {
    std::lock_guard lock(m_mutex);
    return m_levels.bytesUsed();
}

void SCBDecorationPictures::clear() {
    std::lock_guard lock(m_mutex);
    m_levels.clear();
    m_lastDecoded.clear();
}

std::optional<gfx::Size> SCBTintedPicture::size() const {
    std::optional<gfx::Size> size = SCBDecorationPictures::shared().pictureSize(m_name);
    if (size && gfx::orientationSwapsAxes(m_orientation)) std::swap(size->width, size->height);
    return size;
}

gfx::ImagePtr SCBTintedPicture::at(gfx::Size pixels, const std::optional<gfx::Color>& color) {
    SCBDecorationPictures& pictures = SCBDecorationPictures::shared();
    const std::optional<gfx::Size> stored = pictures.pixelSize(m_name);
    if (!stored) return nullptr;
    // The stored picture's axes; never more pixels than it has (shown larger, it is enlarged when
    // drawn).
    if (gfx::orientationSwapsAxes(m_orientation)) std::swap(pixels.width, pixels.height);
    const double width = wholePixelsCovering(std::min(pixels.width, stored->width));
    const double height = wholePixelsCovering(std::min(pixels.height, stored->height));
    if (!(width >= 1) || !(height >= 1)) return nullptr;
    const gfx::Size made =
        gfx::orientationSwapsAxes(m_orientation) ? gfx::Size{height, width} : gfx::Size{width, height};
    if (m_made && m_made->pixelWidth() == int(made.width) && m_made->pixelHeight() == int(made.height) &&
        m_madeWith == color)
        return m_made;

    const gfx::ImagePtr source = pictures.pictureCovering(m_name, {width, height});
    if (!source) return nullptr;
    auto target = gfx::Image::create(int(made.width), int(made.height));
    if (!target) return nullptr;
    {
        auto context = gfx::Context::forImage(*target);
        context->drawImage(*source->withOrientation(m_orientation), {0, 0, made.width, made.height});
        if (color) {
            context->setBlendMode(gfx::BlendMode::SourceAtop);
            context->setFillColor(*color);
            context->fillRect({0, 0, made.width, made.height});
        }
    }
    m_made = *target;
    m_madeWith = color;
    return m_made;
}

gfx::Size pixelsCovered(const gfx::Context& context, const gfx::Rect& rect) {
    const gfx::AffineTransform t = context.ctm();
    return {rect.width() * std::hypot(t.a, t.b) * context.scale(),
            rect.height() * std::hypot(t.c, t.d) * context.scale()};
}

SCBSlabPictureView::SCBSlabPictureView(const gfx::Rect& frame, std::optional<std::string> pictureName,
                                       ui::ContentMode mode, std::optional<gfx::Color> color,
                                       gfx::ImageOrientation orientation)
    : ui::View(frame)
    , m_picture(pictureName.value_or(""), orientation)
    , m_color(color) {
    setContentMode(mode);
    setUserInteractionEnabled(false);
}

bool SCBSlabPictureView::hasPicture() const {
    return m_picture.size().has_value();
}

void SCBSlabPictureView::setColor(const gfx::Color& color) {
    m_color = color;
    setNeedsDisplay();
}

void SCBSlabPictureView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    const std::optional<gfx::Size> size = m_picture.size();
    if (!size || !(size->width > 0) || !(size->height > 0)) return;
    gfx::Rect shown = bounds();
    if (contentMode() == ui::ContentMode::ScaleAspectFit) {
        const double s = std::min(shown.width() / size->width, shown.height() / size->height);
        const double w = size->width * s, h = size->height * s;
        shown = {shown.x() + (shown.width() - w) / 2, shown.y() + (shown.height() - h) / 2, w, h};
    }
    if (!shown.intersects(rect)) return;
    if (const gfx::ImagePtr picture = m_picture.at(pixelsCovered(context, shown), m_color))
        context.drawImage(*picture, shown);
}
