#pragma once
// SCBEraseMask is what a canvas element's eraser rubs: the live mask that the element's content
// shows, the mask as made, undone to or set from outside, the brush (size and strength), the stroke
// segments not drawn yet, and the undo stack of at most 26 masks. A mask holds 4 pixels per point of
// the content; only its alpha matters. It knows no views: the element passes in the content's size
// and the brush width in its own coordinates, and installs the masks it gets back. Main thread only.

#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SCBEraseMask {
public:
    // Masks hold this many pixels per point of the content; the undo stack at most this many masks.
    static constexpr double kScale = 4;
    static constexpr size_t kMaximumMasks = 26;

    // The brush diameter as seen on screen, and its strength: a stroked point of the mask ends at
    // alpha 1 − strength.
    double eraserSize() const { return m_eraserSize; }
    void setEraserSize(double size) { m_eraserSize = size; }
    double eraserIntesity() const { return m_eraserIntesity; }
    void setEraserIntesity(double intensity) { m_eraserIntesity = intensity; }

    // The live mask, handed out to be kept: strokes after this draw into a copy, so the image given
    // out never changes.
    const gfx::ImagePtr& highResolutionEraseMaskImage();
    // The live mask for installing on the content only: later strokes may draw into it in place.
    const gfx::ImagePtr& liveMask() const { return m_highResolutionEraseMaskImage; }
    void setHighResolutionEraseMaskImage(gfx::ImagePtr image);
    // The mask as made, undone to or set from outside; strokes do not change it.
    const gfx::ImagePtr& eraseMaskImage() const { return m_eraseMaskImage; }
    void setEraseMaskImage(gfx::ImagePtr image) { m_eraseMaskImage = std::move(image); }

    // The undo stack, oldest first: the mask before the first stroke, then one per finished
    // stroke. Its masks are kept as alpha only; eraseMaskImageAt() rebuilds one as an image.
    size_t eraseMaskImagesCount() const { return m_stack.size(); }
    gfx::ImagePtr eraseMaskImageAt(size_t index) const;
    bool hasErasing() const { return m_stack.size() > 1; }

    // A fresh, fully opaque mask over a content of `pointSize` (whole points) as both masks, pushed
    // onto the undo stack. Nothing for an empty size.
    void createMask(gfx::Size pointSize);
    // Both masks become the mask before the last stroke, which leaves the stack; none (and nothing
    // changes) with fewer than two masks.
    gfx::ImagePtr undoLastErase();

    // The stroke segments not drawn yet, in the content's coordinates.
    const gfx::Path& path() const { return m_path; }
    // Adds the straight segment from `from` to `to`.
    void addSegment(gfx::Point from, gfx::Point to);
    // Draws the pending segments into the live mask, `brushWidth` wide, over a content of
    // `pointSize`; false (nothing drawn) for an empty size. A live mask of another size is drawn
    // stretched into a fresh one first.
    bool drawPendingSegments(gfx::Size pointSize, double brushWidth);
    // The end of a stroke that moved: the live mask is pushed (the oldest dropped at the limit) and
    // the segments not drawn yet are dropped. Nothing without a live mask.
    void finishStroke();

private:
    // A mask of the undo stack: its alpha, a byte per pixel; none for a fully opaque mask.
    struct StoredMask {
        int width = 0;
        int height = 0;
        double scale = 1;
        std::vector<uint8_t> alpha;
    };
    static StoredMask storeMask(const gfx::Image& image);
    static gfx::ImagePtr restoreMask(const StoredMask& mask);

    double m_eraserSize = 25;
    double m_eraserIntesity = 0.3;
    gfx::ImagePtr m_highResolutionEraseMaskImage;
    gfx::ImagePtr m_eraseMaskImage;
    // The live mask when a stroke step made it and no one else was given it: the next step draws
    // into it in place instead of copying it.
    const gfx::Image* m_ownedMask = nullptr;
    std::vector<StoredMask> m_stack;
    gfx::Path m_path;
};
