#pragma once
// One entry of the overlays strip: the overlay's thumbnail, and while selected its name (shrunk to
// fit) on a dark strip. The "No Overlay" button has no overlay identifier and the tag -1; the
// others carry their index in the panel's list as tag.

#include "panels/SCBPreviewButton.h"

#include <memory>
#include <optional>
#include <string>

class SCBOverlayButton : public SCBPreviewButton {
public:
    // initWithFrame:andName:andImage:
    SCBOverlayButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image);

    std::optional<std::string> overlayID;
    std::shared_ptr<ui::View> backgroundView;

    void setSelected(bool selected) override;
};

using SCBOverlayButtonPtr = std::shared_ptr<SCBOverlayButton>;
