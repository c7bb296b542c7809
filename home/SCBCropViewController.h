#pragma once
// The crop screen, between the choice of a background and the editor. The picture lies in a square
// stage under the frame of a canvas ratio picked from the strip below; the user pans and pinches it
// inside the frame (Ctrl + wheel and drags on the desktop), and NEXT hands the framed part, at the
// output size for that ratio, to the delegate. The first ratio keeps the picture: NEXT hands it on
// unchanged. Made without a picture, the screen frames a transparent canvas over a checkerboard.
//
// The stage is placed on the next turn of the main queue after a layout pass that changed its size
// (or before the first placement); a pass that changes neither the stage nor the ratio leaves the
// user's zoom and offset alone. A size transition rescales zoom, limits and offset by the square
// root of the ratio of the frame areas; one before the first placement leaves that placement to
// frame the picture for the new size. After the first NEXT or CANCEL the screen takes no more
// taps: the picture view is released and the delegate hears exactly once.
//
// The output is what the frame shows: where the picture is smaller than the frame (zoomed out
// below fill), the bands beside it stay white (clear for a transparent canvas).

#include "content/SCBCanvasOption.h"
#include "foundation/SCBBaseViewController.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/scroll/ScrollViewDelegate.h"

#include <cstdint>
#include <memory>
#include <vector>

class SCBButton;
class SCBCanvasOptionButton;
class SCBCropViewController;
class SCBCustomScrollView;
class SCBImageEditorImageView;
class SCBLabel;
namespace ui {
class ImageView;
class ScrollView;
} // namespace ui

class SCBCropViewControllerDelegate {
public:
    virtual ~SCBCropViewControllerDelegate() = default;
    // cropViewController:didFinishCroppingWithImage:; the delegate dismisses the screen.
    virtual void cropViewControllerDidFinishCroppingWithImage(SCBCropViewController& controller,
                                                              const gfx::ImagePtr& image) = 0;
};

class SCBCropViewController : public SCBBaseViewController, public ui::ScrollViewDelegate {
public:
    // initWithImage:outputSize: (no image: a transparent canvas of the output size).
    SCBCropViewController(gfx::ImagePtr image, gfx::Size outputSize);
    static std::shared_ptr<SCBCropViewController> create(gfx::ImagePtr image, gfx::Size outputSize) {
        return std::make_shared<SCBCropViewController>(std::move(image), outputSize);
    }
    ~SCBCropViewController() override;

    // The frame of a ratio in a square container of side `container` and the four masks around it.
    struct CropMasks {
        gfx::Rect frame;
        gfx::Rect top, bottom, left, right;
    };
    static CropMasks cropMasks(SCBCanvasRatio ratio, gfx::Size container);
    // What NEXT cuts: the rectangle of the picture (points; beyond its edges where the frame shows
    // bands) and the output size, from the zoom, the content offset, the picture's place in the
    // content (`imageOrigin`, the centring inset), the frame's size, the ratio, the container's
    // size, the ratio mask's size and the output size.
    struct Crop {
        gfx::Rect frame;
        gfx::Size resolution;
    };
    static Crop cropFor(double zoom, gfx::Point offset, gfx::Point imageOrigin, gfx::Size frameSize,
                        SCBCanvasRatio ratio, gfx::Size container, gfx::Size mask, gfx::Size output);
    // Whether a zoom that ended at `zoom` snaps to `fill` (fill strictly within 5 % of it).
    static bool snapsToFill(double zoom, double fill);
    // The framed part of `image`: where `frame` lies inside the picture the canvas's own cut and fit
    // (SCBImageEditorImageView::cropImage); where it reaches past the picture the frame is drawn
    // whole, the picture where it falls and white (or clear) bands beside it.
    static gfx::ImagePtr framedImage(const gfx::ImagePtr& image, const gfx::Rect& frame, gfx::Size resolution,
                                     bool transparent);

    std::weak_ptr<SCBCropViewControllerDelegate> delegate;
    bool showExplanationLabel = false;
    gfx::ImagePtr initialImage;
    bool transparent = false;
    gfx::Size outputResolutionSize;
    std::vector<SCBCanvasOption> ratiosArray;
    std::shared_ptr<SCBCanvasOptionButton> selectedRatioButton;
    std::int32_t explanationLabelShownCount = 0;
    double minZoomScale = 0;
    double fillZoomScale = 0;
    bool didRotate = false;
    gfx::Rect imageScrollViewFrameBeforeRotate;
    double imageScrollViewZoomScaleBeforeRotate = 1;
    gfx::Point imageScrollViewContentOffsetBeforeRotate;
    double imageScrollViewMaximumZoomScaleBeforeRotate = 1;
    double imageScrollViewMinimumZoomScaleBeforeRotate = 1;

    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<SCBButton> cancelButton;
    std::shared_ptr<SCBButton> doneButton;
    std::shared_ptr<SCBLabel> titleLabel;
    std::shared_ptr<ui::View> centeringContainerView;
    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> checkerBoardView;
    std::shared_ptr<ui::ScrollView> imageScrollView;
    std::shared_ptr<SCBImageEditorImageView> mainImageView;
    std::shared_ptr<ui::View> ratioMaskView;
    std::shared_ptr<ui::View> ratioTopMaskView;
    std::shared_ptr<ui::View> ratioBottomMaskView;
    std::shared_ptr<ui::View> ratioLeftMaskView;
    std::shared_ptr<ui::View> ratioRightMaskView;
    std::shared_ptr<SCBLabel> explanationLabel;
    std::shared_ptr<SCBCustomScrollView> ratiosScrollView;
    std::vector<std::shared_ptr<SCBCanvasOptionButton>> ratioButtons;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) override;
    void updateViewConstraints() override;
    void dismissViewController() override;

    void setupCropMasksForSelectedOption();
    void setImageCenter(ui::ScrollView& scrollView);
    void tappedCancelButton();
    void ratioButtonTapped(ui::Button& button);
    void doneButtonTapped(ui::Button& button);

    ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;
    void scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, double scale) override;

    // Whether NEXT or CANCEL has finished the screen.
    bool isFinished() const { return m_finished; }

    static constexpr double kMaskAnimationDuration = 0.25;
    static constexpr double kStripHeight = 150;
    static constexpr double kRatioButtonHeight = 122;
    static constexpr double kRatioButtonWidth = 80;
    static constexpr double kExplanationLabelDelay = 2;
    static constexpr int kExplanationLabelMaximumShows = 3;

private:
    // Lays the stage out square and centred, then the masks (see the class comment).
    void placeStage();
    SCBCanvasRatio selectedRatio() const;
    int selectedTag() const;
    // Ends the screen's work: no more touches on the header and the strip, the picture view
    // invalidated and released.
    void finish();

    bool m_placementPosted = false;
    bool m_finished = false;
    // The stage and the ratio the masks were last laid out for.
    gfx::Size m_placedStage;
    int m_placedTag = -1;
};
