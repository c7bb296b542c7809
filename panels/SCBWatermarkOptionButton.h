#pragma once
// One saved watermark in the watermark strip: its listing picture on a grey rounded square inset
// 10 points in the button (a 1-point dark border while selected), and a delete control in the top
// right corner that shows only in delete mode, while the button wiggles. A long press asks the
// panel to put every button into delete mode.

#include "model/SCBWatermark.h"
#include "platform/ui/controls/Button.h"

#include <memory>

class SCBWatermarkOptionButton;
namespace ui {
class ImageView;
}

class SCBWatermarkOptionButtonDelegate {
public:
    virtual ~SCBWatermarkOptionButtonDelegate() = default;
    virtual void didTapDeleteForWatermarkOptionButton(SCBWatermarkOptionButton& button) = 0;
    virtual void watermarkOptionButtonChangedDeleteModeActive(SCBWatermarkOptionButton& button,
                                                              bool active) = 0;
};

class SCBWatermarkOptionButton : public ui::Button {
public:
    // initWithFrame:watermark:
    SCBWatermarkOptionButton(const gfx::Rect& frame, SCBWatermarkPtr watermark);

    // The wiggle of delete mode: a turn of this many radians either way, there and back.
    static constexpr double kWiggleAngle = 0.05;
    static constexpr double kWiggleDuration = 0.12;
    static constexpr const char* kWiggleAnimationKey = "wiggleAnimation";

    const SCBWatermarkPtr& watermark() const { return m_watermark; }
    std::weak_ptr<SCBWatermarkOptionButtonDelegate> delegate;
    std::shared_ptr<ui::View> backgroundView;
    std::shared_ptr<ui::ImageView> listingImageView; // the listing picture, inside the background
    std::shared_ptr<ui::Button> deleteButton;
    bool deleteModeActive = false;

    void setSelected(bool selected) override;
    // Shows the delete control and (re)starts the wiggle in a newly drawn direction; NO hides the
    // control and stops it.
    void setDeleteModeActive(bool active);
    void calledLongPressGestureRecognizer();
    void tappedDeleteButton();

private:
    SCBWatermarkPtr m_watermark;
};

using SCBWatermarkOptionButtonPtr = std::shared_ptr<SCBWatermarkOptionButton>;
