#include "Views/ImageEditorView/Elements/SCBEraseMask.h"

#include "platform/gfx/Context.h"

#include <algorithm>
#include <cmath>
#include <vector>

const gfx::ImagePtr& SCBEraseMask::highResolutionEraseMaskImage() {
    m_ownedMask = nullptr;
    return m_highResolutionEraseMaskImage;
}

void SCBEraseMask::setHighResolutionEraseMaskImage(gfx::ImagePtr image) {
    m_highResolutionEraseMaskImage = std::move(image);
    m_ownedMask = nullptr;
}

SCBEraseMask::StoredMask SCBEraseMask::storeMask(const gfx::Image& image) {
    StoredMask mask{image.pixelWidth(), image.pixelHeight(), image.scale(), {}};
    mask.alpha.resize(size_t(mask.width) * size_t(mask.height));
    uint8_t* out = mask.alpha.data();
    for (int y = 0; y < mask.height; ++y) {
        const uint32_t* row = image.row(y);
        for (int x = 0; x < mask.width; ++x)
            *out++ = uint8_t(row[x] >> 24);
    }
    return mask;
}

gfx::ImagePtr SCBEraseMask::restoreMask(const StoredMask& mask) {
    auto image = gfx::Image::createUncleared(mask.width, mask.height, mask.scale);
    if (!image) return nullptr;
    const uint8_t* in = mask.alpha.empty() ? nullptr : mask.alpha.data();
    for (int y = 0; y < mask.height; ++y) {
        uint32_t* row = (*image)->row(y);
        // Red at that alpha, premultiplied: only the alpha matters to a mask.
        for (int x = 0; x < mask.width; ++x) {
            const uint32_t alpha = in ? *in++ : 0xFF;
            row[x] = (alpha << 24) | (alpha << 16);
        }
    }
    (*image)->markDirty();
    return *image;
}

gfx::ImagePtr SCBEraseMask::eraseMaskImageAt(size_t index) const {
    return index < m_stack.size() ? restoreMask(m_stack[index]) : nullptr;
}

void SCBEraseMask::createMask(gfx::Size pointSize) {
    if (pointSize.isEmpty()) return;
    // Every pixel is written below: no clearing first.
    auto image =
        gfx::Image::createUncleared(int(pointSize.width * kScale), int(pointSize.height * kScale), kScale);
    if (!image) return;
    for (int y = 0; y < (*image)->pixelHeight(); ++y)
        std::fill_n((*image)->row(y), (*image)->pixelWidth(), 0xFFFF0000u);
    (*image)->markDirty();
    m_eraseMaskImage = *image;
    m_highResolutionEraseMaskImage = *image;
    m_ownedMask = nullptr;
    // The stored copy of a fresh mask is all opaque: kept without its bytes, which every element
    // would otherwise hold for as long as it lives, erased or not.
    const gfx::Image& fresh = **image;
    m_stack.push_back({fresh.pixelWidth(), fresh.pixelHeight(), fresh.scale(), {}});
}

gfx::ImagePtr SCBEraseMask::undoLastErase() {
    if (m_stack.size() < 2) return nullptr;
    gfx::ImagePtr restored = restoreMask(m_stack[m_stack.size() - 2]);
    if (!restored) return nullptr;
    m_highResolutionEraseMaskImage = restored;
    m_eraseMaskImage = restored;
    m_ownedMask = nullptr;
    m_stack.pop_back();
    return restored;
}

void SCBEraseMask::addSegment(gfx::Point from, gfx::Point to) {
    m_path.moveTo(from);
    m_path.quadCurveTo(from, to);
}

bool SCBEraseMask::drawPendingSegments(gfx::Size pointSize, double brushWidth) {
    if (pointSize.isEmpty()) return false;
    // The step draws into the live mask in place when an earlier step made it and no one else has
    // it; otherwise into a copy (its pixels as they are; a mask of another size is drawn stretched
    // into a fresh one), as the live mask may then be kept elsewhere.
    gfx::ImagePtr next;
    const gfx::ImagePtr& live = m_highResolutionEraseMaskImage;
    const int width = int(std::ceil(pointSize.width * kScale)),
              height = int(std::ceil(pointSize.height * kScale));
    if (live && live->pixelWidth() == width && live->pixelHeight() == height && live->scale() == kScale &&
        live->orientation() == gfx::ImageOrientation::Up) {
        if (live.get() == m_ownedMask && live != m_eraseMaskImage) {
            next = live;
        } else if (auto copy = live->copy()) {
            next = *copy;
        }
    } else if (auto fresh = gfx::Image::create(width, height, kScale)) {
        next = *fresh;
        if (live) {
            auto context = gfx::Context::forImage(next);
            context->setInterpolationQuality(gfx::InterpolationQuality::High);
            context->drawImage(*live, {{0, 0}, pointSize});
        }
    }
    if (!next) return false;
    {
        // Only the pixels under the new segments change, and the mask says where, so a shrunk
        // copy of it is redone there only.
        const double reach = brushWidth / 2 + 1;
        const gfx::Rect stroke = m_path.controlBounds().insetBy(-reach, -reach);
        auto context = gfx::Context::forImage(
            next, gfx::IntRect::enclosing({stroke.x() * kScale, stroke.y() * kScale, stroke.width() * kScale,
                                           stroke.height() * kScale}));
        gfx::Context& ctx = *context;
        ctx.setShouldAntialias(true);
        // Every point under the brush ends at exactly this alpha, however often it is rubbed: the
        // stroke replaces what lies under it (bounded by its coverage) instead of blending with it.
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.setLineWidth(brushWidth);
        ctx.setBlendMode(gfx::BlendMode::Copy);
        ctx.setAlpha(1 - m_eraserIntesity);
        ctx.setFillColor(gfx::Color(1, 0, 0, 1));
        ctx.setStrokeColor(gfx::Color(1, 0, 0, 1));
        ctx.addPath(m_path);
        ctx.strokePath();
    } // the context's end moves the mask's version on, so no stale shrunk copy of it is shown
    m_highResolutionEraseMaskImage = next;
    m_ownedMask = next.get();
    m_path = gfx::Path();
    return true;
}

void SCBEraseMask::finishStroke() {
    if (!m_highResolutionEraseMaskImage) return;
    if (m_stack.size() >= kMaximumMasks) m_stack.erase(m_stack.begin());
    m_stack.push_back(storeMask(*m_highResolutionEraseMaskImage));
    m_path = gfx::Path();
}
