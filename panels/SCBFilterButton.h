#pragma once
// One look of the filters strip: its preview picture, and while selected its name on a dark strip
// of its own background. The tag is the look's index in the panel's list.

#include "panels/SCBPreviewButton.h"

#include <memory>
#include <string>

class SCBFilterButton : public SCBPreviewButton {
public:
    // initWithFrame:andName:andImage:
    SCBFilterButton(const gfx::Rect& frame, const std::string& name, gfx::ImagePtr image);

    std::string filterID;
};

using SCBFilterButtonPtr = std::shared_ptr<SCBFilterButton>;
