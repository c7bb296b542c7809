#pragma once
// The IMAGE panel of the editor's background menu: three equal buttons that replace the background
// with a photo of the user's own, a stock image or a plain colour. A tap reports the button's tag,
// the background option it stands for (2, 3 or 4); every tap is reported, a repeated one too. Main
// thread only.

#include "foundation/SCBBaseView.h"

#include <memory>

class SCBButton;
class SCBBackgroundImageOptionsView;

namespace ui {
class Control;
}

class SCBBackgroundImageOptionsViewDelegate {
public:
    virtual ~SCBBackgroundImageOptionsViewDelegate() = default;
    virtual void backgroundImageOptionsViewSelectedOption(SCBBackgroundImageOptionsView& view,
                                                          int32_t option) = 0;
};

class SCBBackgroundImageOptionsView : public SCBBaseView {
public:
    SCBBackgroundImageOptionsView();

    std::weak_ptr<SCBBackgroundImageOptionsViewDelegate> delegate;

    std::shared_ptr<SCBButton> myPhotosButton;    // tag 2
    std::shared_ptr<SCBButton> stockImagesButton; // tag 3
    std::shared_ptr<SCBButton> colorsButton;      // tag 4

    void tappedOptionButton(ui::Control& sender);

protected:
    void updateConstraints() override;
};

using SCBBackgroundImageOptionsViewPtr = std::shared_ptr<SCBBackgroundImageOptionsView>;
