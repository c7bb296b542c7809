#pragma once
// SCBMasksView is the canvas layer of mask pictures. The application passes no masks, so it is
// always empty and renders transparent.

#include "Views/ImageEditorView/Forward.h"
#include "content/SCBMask.h"
#include "foundation/SCBBaseView.h"
#include "platform/gfx/Forward.h"

#include <vector>

class SCBMasksView : public SCBBaseView {
public:
    SCBMasksView(const gfx::Rect& frame, std::vector<SCBMask> masks);

    const std::vector<SCBMask>& masks() const { return m_masks; }
    void setMasks(std::vector<SCBMask> masks) { m_masks = std::move(masks); }

    // The layer drawn over a transparent bitmap of `size` pixels.
    gfx::ImagePtr renderViewWithSize(gfx::Size size);

private:
    std::vector<SCBMask> m_masks;
};
