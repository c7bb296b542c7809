/*
 * Lets the user frame a picture inside a chosen canvas ratio and hands the cropped result to a
 * delegate. viewDidLoad builds the header, a square stage holding a zoomable picture under four
 * dimming bands, and a strip of ratio buttons whose tags index ratiosArray; tag 0 is treated as
 * the uncropped original. Each layout pass queues placeStage on the main queue, which sizes the
 * stage and calls setupCropMasksForSelectedOption to animate the bands, the zoom limits and the
 * centring. A size transition snapshots the scroll state so that this call can rescale it. Done
 * turns zoom and offset into a crop through cropFor and framedImage, and finish, reached from Done
 * or Cancel, stops further placement and input.
 */
#include "home/SCBCropViewController.h"

#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "content/SCBContentManager.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIImageExtension.h"
#include "foundation/UIViewExtension.h"
#include "home/SCBCanvasOptionButton.h"
#include "platform/core/Dispatch.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutHelpers.h"
#include "platform/ui/scroll/ScrollView.h"

#include <cmath>

namespace {

// The rounding of NEXT's arithmetic: to single precision, down or up there, widened back.
double floorf32(double value) {
    return double(std::floor(float(value)));
}
double ceilf32(double value) {
    return double(std::ceil(float(value)));
}

} // namespace

// A null image marks a transparent canvas. viewDidLoad then replaces it with a blank image of
// SCBConstants' output resolution size and shows a checkerboard behind it.
SCBCropViewController::SCBCropViewController(gfx::ImagePtr image, gfx::Size outputSize)
    : SCBBaseViewController(BlurryBackground{})
    , initialImage(std::move(image))
    , transparent(initialImage == nullptr)
    , outputResolutionSize(outputSize) {
    modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
}

SCBCropViewController::~SCBCropViewController() = default;

// Geometry ------------------------------------------------------------------------------------------

SCBCropViewController::CropMasks SCBCropViewController::cropMasks(SCBCanvasRatio ratio, gfx::Size container) {
    // Fits the ratio into the container. A wide ratio spans the full width with equal top and
    // bottom bands. A tall ratio spans a height that works out to Cw, which is the full height on
    // the square stage placeStage makes, with equal side bands. A square or {0, 0} ratio takes the
    // whole container, and all its bands have zero size. For 16:9 in 300×300 the frame is {0,
    // 65.625, 300, 168.75}, the top band is 65.625 high from y 0, the bottom band starts at
    // 234.375, and the side bands keep zero width.
    const double RW = ratio.width, RH = ratio.height, Cw = container.width, Ch = container.height;
    CropMasks masks;
    if (RW > RH) {
        const double width = Cw, height = RH * Cw / RW;
        const double band = (Ch - height) / 2;
        masks.frame = {(Cw - width) / 2, band, width, height};
        masks.top = {0, 0, Cw, band};
        masks.bottom = {0, Ch - band, Cw, band};
        masks.left = {0, 0, 0, Ch};
        masks.right = {Cw, 0, 0, Ch};
    } else if (RW < RH) {
        const double width = RW * Cw / RH, height = RH * Cw / RH;
        const double band = (Cw - width) / 2;
        masks.frame = {band, (Ch - height) / 2, width, height};
        masks.top = {0, 0, Cw, 0};
        masks.bottom = {0, Ch, Cw, 0};
        masks.left = {0, 0, band, Ch};
        masks.right = {Cw - band, 0, band, Ch};
    } else {
        masks.frame = {0, 0, Cw, Ch};
        masks.top = {0, 0, Cw, 0};
        masks.bottom = {0, Ch, Cw, 0};
        masks.left = {0, 0, 0, Ch};
        masks.right = {Cw, 0, 0, Ch};
    }
    return masks;
}

SCBCropViewController::Crop SCBCropViewController::cropFor(double zoom, gfx::Point offset,
                                                           gfx::Point imageOrigin, gfx::Size frameSize,
                                                           SCBCanvasRatio ratio, gfx::Size container,
                                                           gfx::Size mask, gfx::Size output) {
    // Converts the on-screen framing into picture pixels. The content offset, less the picture's
    // origin, divided by zoom gives the crop's top-left corner. One ratio unit u, taken along the
    // ratio's longer side of the frame, makes the crop exactly RW×RH units. The output resolution
    // shrinks by the masked-off part of the container, converted to output pixels.
    const double Z = zoom, RW = ratio.width, RH = ratio.height;
    // The picture's place in the content counts: where it is centred in a frame larger than it,
    // the frame begins before the picture.
    const double x = floorf32((offset.x - imageOrigin.x) / Z);
    const double y = floorf32((offset.y - imageOrigin.y) / Z);
    const double u = RW > RH ? floorf32(frameSize.width / Z) / RW : floorf32(frameSize.height / Z) / RH;
    const double cropWidth = ceilf32(RW * u), cropHeight = ceilf32(RH * u);
    // With zoom 0.5, offset (100, 40) and origin (0, 0), the crop starts at (200, 80). A 16:9
    // frame of 300×168.75 gives u = 600 / 16 = 37.5 and a 600×338 crop (337.5 rounded up). With a
    // 300 container, a 300×168.75 mask and a 1080×1080 output, dw = 0 and dh = floor(131.25 / (300
    // / 1080)) = 472, so the resolution is 1080×608.
    const double dw = floorf32((container.width - mask.width) / (container.width / output.width));
    const double dh = floorf32((container.height - mask.height) / (container.height / output.height));
    return {{x, y, cropWidth, cropHeight}, {floorf32(output.width - dw), floorf32(output.height - dh)}};
}

// True when fill lies strictly within 5% of zoom on either side. With zoom 1.0, a fill of 1.04 or
// exactly 1.0 snaps, and a fill of 1.06 does not.
bool SCBCropViewController::snapsToFill(double zoom, double fill) {
    return fill < zoom * 1.05 && fill > zoom + zoom * -0.05;
}

gfx::ImagePtr SCBCropViewController::framedImage(const gfx::ImagePtr& image, const gfx::Rect& frame,
                                                 gfx::Size resolution, bool transparent) {
    // A frame inside the picture, or an empty frame, goes to the image view's own cropper. Only a
    // frame that reaches past the picture's edges is drawn here.
    if (!image) return nullptr;
    const gfx::Rect picture{0, 0, image->size().width, image->size().height};
    if (picture.contains(frame) || frame.isEmpty())
        return SCBImageEditorImageView::cropImage(image, frame, resolution, transparent);
    // The resolution is floored first. Zero, negative or NaN sizes fail the positive checks on the
    // next line and return null instead of creating an empty context.
    const double W = floorf32(resolution.width), H = floorf32(resolution.height);
    if (!(W > 0) || !(H > 0)) return nullptr;
    auto context = gfx::Context::create({W, H});
    if (!context) return nullptr;
    gfx::Context& cx = **context;
    // On an opaque canvas, the parts of the frame outside the picture are filled white; on a
    // transparent one they stay clear.
    if (!transparent) {
        cx.setFillColor(gfx::Color::white());
        cx.fillRect({0, 0, W, H});
    }
    // Scales the picture so that the frame maps onto W×H, shifted by the frame's origin. With a
    // 1000-wide picture, frame x -100, frame width 1200 and W 1080, sx is 0.9 and the picture is
    // drawn from x 90 at width 900, leaving 90 white or clear columns on each side.
    const double sx = W / frame.width(), sy = H / frame.height();
    cx.drawImage(*image, {-frame.x() * sx, -frame.y() * sy, picture.width() * sx, picture.height() * sy});
    return cx.target();
}

// Building ------------------------------------------------------------------------------------------

void SCBCropViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    ui::View& root = *view();
    root.setBackgroundColor(gfx::Color::clear());
    // The controller's own shared pointer, which the ratio and header buttons need as their action
    // target and the scroll view needs as its delegate.
    auto self = std::static_pointer_cast<SCBCropViewController>(shared_from_this());

    headerView = ui::View::create();
    headerView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    root.addSubview(headerView);

    cancelButton = SCBButton::create();
    cancelButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    cancelButton->setTitle(SCBConstants::getLocalizedString("CANCEL"));
    cancelButton->addTarget(self, &SCBCropViewController::tappedCancelButton,
                            ui::ControlEvents::TouchUpInside);
    headerView->addSubview(cancelButton);

    doneButton = SCBButton::create();
    doneButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    doneButton->setTitle(SCBConstants::getLocalizedString("NEXT"));
    doneButton->addTarget(self, &SCBCropViewController::doneButtonTapped, ui::ControlEvents::TouchUpInside);
    headerView->addSubview(doneButton);

    centeringContainerView = ui::View::create();
    // Both views clip. The outer one bounds the area in which placeStage centres the stage. The
    // inner one is the square stage itself, so a picture zoomed past it stays inside the stage.
    centeringContainerView->setClipsToBounds(true);
    root.addSubview(centeringContainerView);

    containerView = ui::View::create();
    containerView->setClipsToBounds(true);
    centeringContainerView->addSubview(containerView);

    const gfx::Size canvasSize = SCBConstants::getOutPutResolutionSize();
    checkerBoardView = std::make_shared<ui::ImageView>();
    checkerBoardView->setUserInteractionEnabled(false);
    checkerBoardView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Stays hidden, like the picture, until the first mask animation's completion shows both, so
    // neither appears before it has been placed.
    checkerBoardView->setAlpha(0);
    checkerBoardView->setClipsToBounds(true);
    // On a transparent canvas the blank image stands in as the picture, so zooming and cropping
    // work on the canvas size while the checkerboard shows through.
    if (transparent) {
        initialImage = createBlankImageWithSize(canvasSize);
        checkerBoardView->setImage(createCheckerBoardImageWith(canvasSize, {50, 50}));
    } else {
        checkerBoardView->setImage(imageFromColor(gfx::Color::white(), canvasSize));
    }
    containerView->addSubview(checkerBoardView);

    imageScrollView = ui::ScrollView::create();
    imageScrollView->setDelegate(self);
    imageScrollView->setBackgroundColor(gfx::Color::clear());
    imageScrollView->setShowsHorizontalScrollIndicator(false);
    imageScrollView->setShowsVerticalScrollIndicator(false);
    imageScrollView->setBounces(false);
    imageScrollView->setAlwaysBounceHorizontal(false);
    imageScrollView->setAlwaysBounceVertical(false);
    // Touches stay off until a ratio other than tag 0 is selected; setupCropMasksForSelectedOption
    // switches them on.
    imageScrollView->setUserInteractionEnabled(false);
    imageScrollView->setScrollEnabled(true);
    // Without clipping, the picture shows past the crop frame into the dimmed bands; the stage's
    // own clipping bounds it instead.
    imageScrollView->setClipsToBounds(false);
    containerView->addSubview(imageScrollView);

    // With no image, the image view starts at zero size, and the zoom limits then fall back to 1
    // in setupCropMasksForSelectedOption.
    const gfx::Size pictureSize = initialImage ? initialImage->size() : gfx::Size{};
    mainImageView = std::make_shared<SCBImageEditorImageView>(
        gfx::Rect{0, 0, pictureSize.width, pictureSize.height}, initialImage);
    mainImageView->setAlpha(0);
    imageScrollView->addSubview(mainImageView);

    ratioMaskView = ui::View::create();
    ratioMaskView->setBackgroundColor(gfx::Color::clear());
    ratioMaskView->setUserInteractionEnabled(false);
    ratioMaskView->layer()->setBorderWidth(1);
    // The border starts clear and becomes half-white only for ratio tags other than 0.
    ratioMaskView->layer()->setBorderColor(gfx::Color::clear());
    containerView->addSubview(ratioMaskView);

    // Four half-black bands dim the stage outside the crop frame; cropMasks supplies their frames.
    for (auto* mask : {&ratioTopMaskView, &ratioBottomMaskView, &ratioLeftMaskView, &ratioRightMaskView}) {
        *mask = ui::View::create();
        (*mask)->setBackgroundColor(gfx::Color::black());
        (*mask)->setAlpha(0.5);
        (*mask)->setUserInteractionEnabled(false);
        containerView->addSubview(*mask);
    }

    explanationLabel = SCBLabel::create();
    explanationLabel->setText(
        SCBConstants::getLocalizedString("Crop your photo by pinching\nin and out with your fingers"));
    explanationLabel->setTextColor(gfx::Color::fromHex("ffffff").value_or(gfx::Color::white()));
    explanationLabel->setFont(SCBUIManager::fontWithSize(19));
    explanationLabel->setTextAlignment(txt::TextAlignment::Center);
    explanationLabel->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    explanationLabel->setNumberOfLines(2);
    explanationLabel->layer()->setCornerRadius(5);
    explanationLabel->setClipsToBounds(true);
    explanationLabel->setBackgroundColor(gfx::Color::black().withAlpha(0.6));
    // Only ratioButtonTapped shows this label, and it fades the label out again.
    explanationLabel->setAlpha(0);
    explanationLabel->setUserInteractionEnabled(false);
    root.addSubview(explanationLabel);

    titleLabel = SCBLabel::create();
    titleLabel->setText(SCBConstants::getLocalizedString("How do you want to use your creation?"));
    titleLabel->setFont(SCBUIManager::fontWithSize(20));
    titleLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    titleLabel->setTextAlignment(txt::TextAlignment::Center);
    root.addSubview(titleLabel);

    ratiosScrollView = SCBCustomScrollView::create();
    ratiosScrollView->setShowsHorizontalScrollIndicator(false);
    ratiosScrollView->setShowsVerticalScrollIndicator(false);
    root.addSubview(ratiosScrollView);

    // Buttons are built from whatever ratiosArray holds once this call returns. An error leaves
    // ratiosArray as it was.
    SCBContentManager::getCanvasOptionsWithCompletionBlock(
        [this](std::vector<SCBCanvasOption> options, std::optional<core::Error> error) {
            if (error) return;
            ratiosArray = std::move(options);
        });
    auto target = std::static_pointer_cast<SCBCropViewController>(shared_from_this());
    for (size_t index = 0; index < ratiosArray.size(); ++index) {
        const SCBCanvasOption& option = ratiosArray[index];
        auto button =
            SCBCanvasOptionButton::create(SCBConstants::getLocalizedString(option.name), option.image);
        // The tag is the index into ratiosArray that selectedRatio reads back. Tag 0, the first
        // option, is treated throughout as the original.
        button->setTag(int(index));
        button->addTarget(target, &SCBCropViewController::ratioButtonTapped,
                          ui::ControlEvents::TouchUpInside);
        ratiosScrollView->addSubview(button);
        ratioButtons.push_back(button);
    }
    // The first option starts selected, which matches selectedTag's default of 0.
    if (!ratioButtons.empty()) {
        ratioButtons.front()->setSelected(true);
        selectedRatioButton = ratioButtons.front();
    }
}

void SCBCropViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    // Constraints are activated once; later passes return here so that no duplicates are added.
    if (didSetupConstraints) return;
    ui::View& root = *view();
    for (ui::View* placed : std::initializer_list<ui::View*>{
             headerView.get(), cancelButton.get(), doneButton.get(), centeringContainerView.get(),
             explanationLabel.get(), ratiosScrollView.get(), titleLabel.get()})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate(
        SCBHeaderBarConstraints(root, *headerView, *cancelButton, *doneButton, topInset));
    // The area between the header and the title is given to centeringContainerView, whose bounds
    // placeStage reads to size the stage.
    ui::LayoutConstraint::activate({
        centeringContainerView->topAnchor().constraintEqualTo(headerView->bottomAnchor(), 10),
        centeringContainerView->leftAnchor().constraintEqualTo(root.leftAnchor()),
        centeringContainerView->rightAnchor().constraintEqualTo(root.rightAnchor()),
        centeringContainerView->bottomAnchor().constraintEqualTo(titleLabel->topAnchor()),
        explanationLabel->centerXAnchor().constraintEqualTo(centeringContainerView->centerXAnchor()),
        explanationLabel->centerYAnchor().constraintEqualTo(centeringContainerView->centerYAnchor()),
        explanationLabel->widthAnchor().constraintEqualTo(220),
        explanationLabel->heightAnchor().constraintEqualTo(65),
        ratiosScrollView->heightAnchor().constraintEqualTo(150),
        ratiosScrollView->leftAnchor().constraintEqualTo(root.leftAnchor()),
        ratiosScrollView->rightAnchor().constraintEqualTo(root.rightAnchor()),
        ratiosScrollView->bottomAnchor().constraintEqualTo(root.bottomAnchor(), -bottomInset),
        titleLabel->leftAnchor().constraintEqualTo(root.leftAnchor()),
        titleLabel->rightAnchor().constraintEqualTo(root.rightAnchor()),
        titleLabel->heightAnchor().constraintEqualTo(60),
        titleLabel->bottomAnchor().constraintEqualTo(ratiosScrollView->topAnchor()),
    });
    if (!ratioButtons.empty()) {
        std::vector<ui::ViewPtr> row(ratioButtons.begin(), ratioButtons.end());
        for (const auto& button : ratioButtons) {
            button->setTranslatesAutoresizingMaskIntoConstraints(false);
            ui::LayoutConstraint::activate({button->heightAnchor().constraintEqualTo(kRatioButtonHeight)});
        }
        // The first button centred across the strip (its content is exactly as high as the strip),
        // the others on its centre line, equal widths, 10 apart and 10 from either end.
        const double margin = (kStripHeight - kRatioButtonHeight) / 2;
        ui::LayoutConstraint::activate({
            ratioButtons.front()->topAnchor().constraintEqualTo(ratiosScrollView->topAnchor(), margin),
            ratioButtons.front()->bottomAnchor().constraintEqualTo(ratiosScrollView->bottomAnchor(), -margin),
            ratioButtons.front()->widthAnchor().constraintEqualTo(kRatioButtonWidth),
        });
        ui::distributeViews(row, {ui::LayoutAxis::Horizontal, ui::LayoutAttribute::CenterY, 10, true, true});
    }
    didSetupConstraints = true;
}

// Placing the stage ---------------------------------------------------------------------------------

void SCBCropViewController::viewDidLayoutSubviews() {
    SCBBaseViewController::viewDidLayoutSubviews();
    // Layout passes can come in bursts. The flag keeps at most one placement queued at a time, and
    // nothing is queued after finish.
    if (m_placementPosted || m_finished) return;
    m_placementPosted = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The block runs after the current layout finishes, so placeStage reads settled bounds. The
    // weak pointer does not keep a dismissed controller alive.
    core::dispatchMain([weak] {
        auto self = std::static_pointer_cast<SCBCropViewController>(weak.lock());
        if (!self) return;
        // The flag is cleared before placing, so that layout caused by the placement itself can
        // queue another pass.
        self->m_placementPosted = false;
        self->placeStage();
    });
}

void SCBCropViewController::placeStage() {
    // Does nothing after finish, or before viewDidLoad has built the views.
    if (m_finished || !containerView) return;
    // Applies pending layout first, so the bounds read next are current.
    centeringContainerView->layoutIfNeeded();
    imageScrollView->layoutIfNeeded();
    const gfx::Size area = centeringContainerView->bounds().size;
    // A window too low or narrow to hold the stage places nothing: the stage keeps what the user
    // framed, rescaled from it once there is room again. A stage placed at no size would scale the
    // framing by zero, and the next one by the infinite ratio back.
    if (area.width <= 0 || area.height <= 0) return;
    // The stage is the largest square that fits the area, centred in it. In a 375×500 area the
    // side is 375, placed at x 0 and y 62.5.
    const double side = area.width > area.height ? area.height : area.width;
    qrv_setWidth(*containerView, float(side));
    qrv_setHeight(*containerView, float(side));
    qrv_setHorizontalPosition(*containerView, float((area.width - side) * 0.5));
    qrv_setVerticalPosition(*containerView, float((area.height - side) * 0.5));
    // A pass that changes neither the stage nor the ratio (a hint, the progress indicator) keeps
    // what the user framed.
    const gfx::Size stage = containerView->frame().size;
    if (!didRotate && stage == m_placedStage && selectedTag() == m_placedTag) return;
    // Both start at the full stage; the animation then moves them to the crop frame.
    imageScrollView->setFrame({0, 0, stage.width, stage.height});
    ratioMaskView->setFrame({0, 0, stage.width, stage.height});
    setupCropMasksForSelectedOption();
}

SCBCanvasRatio SCBCropViewController::selectedRatio() const {
    const int tag = selectedTag();
    // An out-of-range tag gives {0, 0}, which cropMasks treats like a square ratio, so the crop
    // frame takes the whole stage.
    if (tag < 0 || size_t(tag) >= ratiosArray.size()) return {0, 0};
    return ratiosArray[size_t(tag)].ratio;
}

int SCBCropViewController::selectedTag() const {
    // With no button selected, this returns 0, the original.
    return selectedRatioButton ? selectedRatioButton->tag() : 0;
}

void SCBCropViewController::setupCropMasksForSelectedOption() {
    if (!mainImageView) return;
    // Recorded so that placeStage can tell whether its next pass changes the stage or the ratio.
    m_placedStage = containerView->frame().size;
    m_placedTag = selectedTag();
    const CropMasks masks = cropMasks(selectedRatio(), containerView->frame().size);
    const int tag = selectedTag();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::View::animate(
        kMaskAnimationDuration,
        [this, &masks, tag] {
            ui::ScrollView& scroll = *imageScrollView;
            scroll.setFrame(masks.frame);
            ratioMaskView->setFrame(masks.frame);
            ratioTopMaskView->setFrame(masks.top);
            ratioBottomMaskView->setFrame(masks.bottom);
            ratioLeftMaskView->setFrame(masks.left);
            ratioRightMaskView->setFrame(masks.right);
            for (const auto& mask :
                 {ratioTopMaskView, ratioBottomMaskView, ratioLeftMaskView, ratioRightMaskView})
                mask->setAlpha(tag != 0 ? 0.5 : 0);

            const gfx::Size frameSize = masks.frame.size;
            const gfx::Size picture = mainImageView->bounds().size;
            // These are the fit and cover scales. minZoomScale shows the whole picture inside the
            // frame, and fillZoomScale leaves no gap around it. A 1000×800 picture in a 300×168.75
            // frame gives 0.3 by width and about 0.211 by height, so min is about 0.211 and fill
            // is 0.3. A zero-sized picture side uses 1.
            const double byWidth = picture.width > 0 ? frameSize.width / picture.width : 1;
            const double byHeight = picture.height > 0 ? frameSize.height / picture.height : 1;
            minZoomScale = std::min(byWidth, byHeight);
            fillZoomScale = std::max(byWidth, byHeight);

            ratioMaskView->layer()->setBorderColor(tag != 0 ? gfx::Color::white().withAlpha(0.5)
                                                            : gfx::Color::clear());
            scroll.setUserInteractionEnabled(tag != 0);

            const gfx::Rect stageBounds = containerView->bounds();
            const gfx::Point stageCentre{stageBounds.width() / 2, stageBounds.height() / 2};
            const bool rotated = didRotate;
            // After a size change, the saved zoom limits, zoom and offset scale by k, the square
            // root of the new frame's area over the old one's, which is the change in side length
            // when the shape is kept. A 300×168.75 frame becoming 400×225 gives k = sqrt(90000 /
            // 50625) = 4/3. didRotate is cleared, so only this placement restores the snapshot.
            if (rotated) {
                didRotate = false;
                const double k = std::sqrt(
                    (frameSize.width * frameSize.height) /
                    (imageScrollViewFrameBeforeRotate.width() * imageScrollViewFrameBeforeRotate.height()));
                scroll.setMaximumZoomScale(imageScrollViewMaximumZoomScaleBeforeRotate * k);
                scroll.setMinimumZoomScale(imageScrollViewMinimumZoomScaleBeforeRotate * k);
                scroll.setZoomScale(imageScrollViewZoomScaleBeforeRotate * k);
                scroll.setContentOffset({imageScrollViewContentOffsetBeforeRotate.x * k,
                                         imageScrollViewContentOffsetBeforeRotate.y * k});
            } else if (tag != 0) {
                // A ratio starts filled, so the frame has no gaps, and it can zoom to twice that
                // scale.
                scroll.setMaximumZoomScale(2 * fillZoomScale);
                scroll.setMinimumZoomScale(minZoomScale);
                scroll.setZoomScale(fillZoomScale);
            } else {
                // The original starts fitted, with the whole picture in view, and it can zoom to
                // twice that scale.
                scroll.setMaximumZoomScale(2 * minZoomScale);
                scroll.setMinimumZoomScale(minZoomScale);
                scroll.setZoomScale(minZoomScale);
            }
            // The ground under the picture: the frame of a ratio; on "Original", the picture as it
            // is shown, also after a size change, so that the stage keeps the picture's shape.
            const gfx::Size ground = tag != 0 ? frameSize : mainImageView->frame().size;
            checkerBoardView->setFrame({0, 0, ground.width, ground.height});
            checkerBoardView->setCenter(stageCentre);
            // A restored framing keeps its saved offset, which the centring below would otherwise
            // overwrite.
            if (rotated) return;

            const gfx::Size bounds = scroll.bounds().size;
            const gfx::Size content = scroll.contentSize();
            gfx::Point offset, inset;
            // Content smaller than the scroll view is centred by an inset; larger content scrolls
            // to its middle. Content 400 wide in 300-wide bounds gives offset x 50, and content
            // 200 wide gives inset x 50.
            if (bounds.width >= content.width)
                inset.x = (bounds.width - content.width) / 2;
            else
                offset.x = content.width / 2 - bounds.width / 2;
            if (bounds.height >= content.height)
                inset.y = (bounds.height - content.height) / 2;
            else
                offset.y = content.height / 2 - bounds.height / 2;
            scroll.setContentOffset(offset);
            mainImageView->setCenter({inset.x + content.width / 2, inset.y + content.height / 2});
        },
        [weak](bool) {
            // Reveals the picture and its ground once a placement has run. Skipped if the
            // controller is gone or has finished.
            auto self = std::static_pointer_cast<SCBCropViewController>(weak.lock());
            if (!self || !self->mainImageView) return;
            self->mainImageView->setAlpha(1);
            self->checkerBoardView->setAlpha(1);
        });
}

void SCBCropViewController::setImageCenter(ui::ScrollView& scrollView) {
    if (!mainImageView) return;
    const gfx::Size bounds = scrollView.bounds().size;
    const gfx::Size content = scrollView.contentSize();
    // Keeps the picture centred on any axis where it is smaller than the scroll view, as during
    // pinching. On an axis where it is larger, the centre sits at the content's middle with no
    // inset.
    const double insetX = bounds.width >= content.width ? (bounds.width - content.width) * 0.5 : 0;
    const double insetY = bounds.height >= content.height ? (bounds.height - content.height) * 0.5 : 0;
    mainImageView->setCenter({insetX + content.width * 0.5, insetY + content.height * 0.5});
}

void SCBCropViewController::viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) {
    SCBBaseViewController::viewWillTransitionToSize(size, coordinator);
    // Before the first placement there is no framing to keep: that placement frames the picture
    // for the new size as it would have for the old.
    if (m_finished || m_placedStage.isEmpty()) return;
    // Snapshots the scroll state for setupCropMasksForSelectedOption to rescale. didRotate also
    // makes placeStage place again even when the stage and tag look unchanged.
    didRotate = true;
    imageScrollViewFrameBeforeRotate = imageScrollView->frame();
    imageScrollViewZoomScaleBeforeRotate = imageScrollView->zoomScale();
    imageScrollViewContentOffsetBeforeRotate = imageScrollView->contentOffset();
    imageScrollViewMaximumZoomScaleBeforeRotate = imageScrollView->maximumZoomScale();
    imageScrollViewMinimumZoomScaleBeforeRotate = imageScrollView->minimumZoomScale();
}

// Zooming -------------------------------------------------------------------------------------------

ui::View* SCBCropViewController::viewForZoomingInScrollView(ui::ScrollView&) {
    // Returns null after finish, so no view is zoomed from then on.
    return mainImageView.get();
}

void SCBCropViewController::scrollViewDidZoom(ui::ScrollView& scrollView) {
    setImageCenter(scrollView);
}

void SCBCropViewController::scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View*, double) {
    // A zoom that ends within 5% of the fill scale snaps onto it exactly. With fill 0.3, a zoom
    // ending at 0.29 becomes 0.3.
    if (snapsToFill(scrollView.zoomScale(), fillZoomScale)) scrollView.setZoomScale(fillZoomScale);
    setImageCenter(scrollView);
}

// Taps ----------------------------------------------------------------------------------------------

void SCBCropViewController::ratioButtonTapped(ui::Button& button) {
    if (m_finished) return;
    // The hint shows only for ratios other than the original, only while showExplanationLabel is
    // set, and at most kExplanationLabelMaximumShows times, since the check is the same as count <
    // maximum.
    if (button.tag() != 0 && showExplanationLabel &&
        explanationLabelShownCount <= kExplanationLabelMaximumShows - 1) {
        ++explanationLabelShownCount;
        explanationLabel->setAlpha(1);
        auto label = explanationLabel;
        // The label appears at once and then fades out after kExplanationLabelDelay.
        ui::View::animate(kMaskAnimationDuration, kExplanationLabelDelay, ui::AnimationOptions::CurveEaseIn,
                          [label] { label->setAlpha(0); });
    }
    // Every button is deselected, and the tapped one is found by identity. A button that is not in
    // the strip leaves the previous selection in place, and that selection is then reselected.
    for (const auto& ratio : ratioButtons) {
        ratio->setSelected(false);
        if (ratio.get() == &button) selectedRatioButton = ratio;
    }
    if (selectedRatioButton) selectedRatioButton->setSelected(true);
    setupCropMasksForSelectedOption();
}

void SCBCropViewController::doneButtonTapped(ui::Button&) {
    if (m_finished || !mainImageView) return;
    gfx::ImagePtr result;
    const int tag = selectedTag();
    // The original returns the picture untouched; on a transparent canvas this is the blank canvas
    // image.
    if (tag == 0) {
        result = initialImage;
    } else {
        // The crop and the picture are read before finish, which drops mainImageView.
        const Crop crop =
            cropFor(imageScrollView->zoomScale(), imageScrollView->contentOffset(),
                    mainImageView->frame().origin, imageScrollView->frame().size, selectedRatio(),
                    containerView->frame().size, ratioMaskView->frame().size, outputResolutionSize);
        result = framedImage(mainImageView->getOutputImage(), crop.frame, crop.resolution, transparent);
    }
    // After finishing, later taps and placements return early. If the delegate is gone, the result
    // is dropped.
    finish();
    if (auto receiver = delegate.lock())
        receiver->cropViewControllerDidFinishCroppingWithImage(*this, result);
}

void SCBCropViewController::tappedCancelButton() {
    dismissViewController();
}

void SCBCropViewController::dismissViewController() {
    // After finish, including after Done, this returns without dismissing.
    if (m_finished) return;
    finish();
    SCBBaseViewController::dismissViewController();
}

void SCBCropViewController::finish() {
    // Placement, taps and centring check m_finished or mainImageView, so setting both here turns
    // those paths into no-ops.
    m_finished = true;
    headerView->setUserInteractionEnabled(false);
    ratiosScrollView->setUserInteractionEnabled(false);
    imageScrollView->setUserInteractionEnabled(false);
    if (mainImageView) {
        mainImageView->invalidate();
        mainImageView->removeFromSuperview();
        mainImageView.reset();
    }
}
