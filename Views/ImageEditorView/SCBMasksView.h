#pragma once
// SCBMasksView is the canvas layer of mask pictures laid over the text elements and exported with
// them: one scale-to-fill image view per mask, in list order, tagged with its index, at the mask's
// opacity. The application passes no masks, so in practice it stays empty and renders transparent.

#include "Views/ImageEditorView/Forward.h"
#include "content/SCBMask.h"
#include "foundation/SCBBaseView.h"
#include "platform/gfx/Forward.h"

#include <vector>

class SCBMasksView : public SCBBaseView {
public:
    SCBMasksView(const gfx::Rect& frame, std::vector<SCBMask> masks);

    const std::vector<SCBMask>& masks() const { return m_masks; }
    // Each of these rebuilds the image views.
    void setMasks(std::vector<SCBMask> masks);
    void addMask(const SCBMask& mask);
    // An index outside the list changes nothing.
    void removeMaskAtIndex(size_t index);
    void reloadMasks();
    // The picture and opacity of the image view of that index change; nothing else does.
    void updateMask(const SCBMask& mask, size_t index);

    // The layer for an export of W x H pixels: from system version 13 its bounds at the render
    // quality's pixels per point, before that W / s x H / s pixels (s the screen's scale).
    gfx::ImagePtr renderViewWithSize(gfx::Size size);

    // The picture a mask names: an image resource, none for a name that is not a plain file name.
    static gfx::ImagePtr maskImageNamed(const std::string& name);

private:
    std::vector<SCBMask> m_masks;
};
