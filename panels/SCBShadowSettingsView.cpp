/*
 * Shadow panel: a row of colour swatches across the top and four captioned sliders below, in two
 * side-by-side halves. A swatch tap or a slider change copies the sliders into the one shared
 * SCBShadow record. It then reports that record to the delegate together with the opacity slider's
 * value, which the record does not store. The colour list is read once at construction, and the
 * layout is activated on the first updateConstraints pass only.
 */
#include "panels/SCBShadowSettingsView.h"

#include "foundation/SCBColorButton.h"
#include "foundation/SCBLabel.h"
#include "foundation/UIViewExtension.h"
#include "panels/SCBPanelControls.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutDimension.h"

namespace {

// The side of each square swatch, and the height of the swatch row.
constexpr double kSwatchSide = 45;

std::shared_ptr<SCBLabel> makeCaption(const char* text) {
    return makePanelCaption(text, txt::TextAlignment::Right);
}

} // namespace

SCBShadowSettingsView::SCBShadowSettingsView(const ColorsSource& source)
    : selectedShadow(std::make_shared<SCBShadow>())
    , colors(source ? source() : std::vector<SCBContentManager::ColorEntry>{}) {
    colorButtonsScrollView = SCBCustomScrollView::create();
    colorButtonsScrollView->setShowsHorizontalScrollIndicator(false);
    colorButtonsScrollView->setShowsVerticalScrollIndicator(false);
    addSubview(colorButtonsScrollView);
    for (size_t i = 0; i < colors.size(); ++i) {
        // Swatches sit side by side from x 0, so the third starts at 90.
        auto swatch =
            SCBColorButton::create({kSwatchSide * double(i), 0, kSwatchSide, kSwatchSide}, colors[i]);
        // The tag is the index into colors that tappedColorButton reads back.
        swatch->setTag(int(i));
        // The panel owns its swatches, so their actions may refer to it.
        swatch->addAction(ui::ControlEvents::TouchUpInside,
                          [this](ui::Control& sender, const ui::Event*) { tappedColorButton(sender); });
        colorButtonsScrollView->addSubview(swatch);
    }
    // Three colours give a content width of 135.
    colorButtonsScrollView->setContentSize({kSwatchSide * double(colors.size()), kSwatchSide});

    opacityLabel = makeCaption("OPACITY");
    // Ranges: opacity 0..1 starting at 0, positions 0..20 starting at 10 (an offset of 0 once 10
    // is subtracted), blur 0..5 starting at 2.5.
    opacitySlider = makePanelSlider(0, 1, 0);
    xPositionLabel = makeCaption("X-POSITION");
    xPositionSlider = makePanelSlider(0, 20, 10);
    blurRadiusLabel = makeCaption("BLUR");
    blurRadiusSlider = makePanelSlider(0, 5, 2.5f);
    yPositionLabel = makeCaption("Y-POSITION");
    yPositionSlider = makePanelSlider(0, 20, 10);
    // Each half is added to the panel before its four views are added to it.
    auto makeHalf = [this](std::initializer_list<ui::ViewPtr> views) {
        auto half = ui::View::create();
        addSubview(half);
        for (const auto& view : views)
            half->addSubview(view);
        return half;
    };
    firstHalfView = makeHalf({opacityLabel, opacitySlider, xPositionLabel, xPositionSlider});
    secondHalfView = makeHalf({blurRadiusLabel, blurRadiusSlider, yPositionLabel, yPositionSlider});

    for (const auto& slider : {opacitySlider, xPositionSlider, yPositionSlider, blurRadiusSlider})
        slider->addAction(ui::ControlEvents::ValueChanged,
                          [this](ui::Control&, const ui::Event*) { changedValueOfSlider(); });
}

void SCBShadowSettingsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    std::vector<ui::LayoutConstraintPtr> constraints;
    auto add = [&constraints](std::initializer_list<ui::LayoutConstraintPtr> list) {
        constraints.insert(constraints.end(), list);
    };
    auto& row = *colorButtonsScrollView;
    row.setTranslatesAutoresizingMaskIntoConstraints(false);
    add({row.topAnchor().constraintEqualTo(topAnchor()), row.leftAnchor().constraintEqualTo(leftAnchor()),
         row.rightAnchor().constraintEqualTo(rightAnchor()),
         row.heightAnchor().constraintEqualTo(kSwatchSide)});
    for (auto* half : {firstHalfView.get(), secondHalfView.get()}) {
        // Both halves run from the swatch row to the bottom, so they share one height, which the
        // captions below use.
        half->setTranslatesAutoresizingMaskIntoConstraints(false);
        add({half->topAnchor().constraintEqualTo(row.bottomAnchor()),
             half->bottomAnchor().constraintEqualTo(bottomAnchor()),
             half->widthAnchor().constraintEqualTo(widthAnchor() * 0.5)});
    }
    // With half the width each, pinning the first half left and the second half right makes them
    // meet in the middle.
    add({firstHalfView->leftAnchor().constraintEqualTo(leftAnchor()),
         secondHalfView->rightAnchor().constraintEqualTo(rightAnchor())});

    struct Pair {
        ui::View* half;
        SCBLabel* caption;
        ui::Slider* slider;
        bool top;
    };
    const Pair pairs[] = {{firstHalfView.get(), opacityLabel.get(), opacitySlider.get(), true},
                          {firstHalfView.get(), xPositionLabel.get(), xPositionSlider.get(), false},
                          {secondHalfView.get(), blurRadiusLabel.get(), blurRadiusSlider.get(), true},
                          {secondHalfView.get(), yPositionLabel.get(), yPositionSlider.get(), false}};
    for (const Pair& pair : pairs) {
        auto& caption = *pair.caption;
        auto& slider = *pair.slider;
        caption.setTranslatesAutoresizingMaskIntoConstraints(false);
        slider.setTranslatesAutoresizingMaskIntoConstraints(false);
        // The caption is 60 wide, 5 in from the half's left edge, and the slider runs from 10
        // after it to 5 before the right edge. Both are half the half's height, so the top pair
        // and the bottom pair fill the half between them.
        add({caption.leftAnchor().constraintEqualTo(pair.half->leftAnchor(), 5),
             caption.widthAnchor().constraintEqualTo(60),
             caption.heightAnchor().constraintEqualTo(firstHalfView->heightAnchor() * 0.5),
             slider.leftAnchor().constraintEqualTo(caption.rightAnchor(), 10),
             slider.rightAnchor().constraintEqualTo(pair.half->rightAnchor(), -5),
             slider.heightAnchor().constraintEqualTo(caption.heightAnchor())});
        if (pair.top) {
            add({caption.topAnchor().constraintEqualTo(pair.half->topAnchor()),
                 slider.topAnchor().constraintEqualTo(pair.half->topAnchor())});
        } else {
            add({caption.bottomAnchor().constraintEqualTo(pair.half->bottomAnchor()),
                 slider.bottomAnchor().constraintEqualTo(pair.half->bottomAnchor())});
        }
    }
    // All constraints are collected first and then activated together.
    ui::LayoutConstraint::activate(constraints);
    didSetupConstraints = true;
}

void SCBShadowSettingsView::setSelectedColor(const gfx::Color& color) {
    // Only the record changes; nothing is reported until the next swatch tap or slider change.
    selectedShadow->shadowColor = color;
}

void SCBShadowSettingsView::tappedColorButton(ui::View& button) {
    animateWithPopScaleMultipler(button, 1.1, 0);
    const int tag = button.tag();
    // Out-of-range tags and entries with no colour are ignored; otherwise the entry's first colour
    // is used.
    if (tag < 0 || size_t(tag) >= colors.size() || colors[size_t(tag)].empty()) return;
    selectedShadow->shadowColor = colors[size_t(tag)].front();
    // The sliders may have been seeded for another element since the last slider change: the
    // report carries what they show, never an earlier element's offset and blur.
    takeSliderValues();
    report();
}

void SCBShadowSettingsView::changedValueOfSlider() {
    takeSliderValues();
    report();
}

void SCBShadowSettingsView::takeSliderValues() {
    selectedShadow->shadowBlurRadius = blurRadiusSlider->value();
    // The position sliders centre on 10: a slider at 15 gives an offset of 5, and one at 0 gives
    // -10.
    const float x = xPositionSlider->value() - 10.0f;
    const float y = yPositionSlider->value() - 10.0f;
    selectedShadow->shadowOffset = {x, y};
}

void SCBShadowSettingsView::report() {
    // Opacity travels beside the record, read straight from its slider; nothing is sent when the
    // delegate is gone.
    if (auto target = delegate.lock())
        target->shadowSettingsViewSelectedShadow(*this, selectedShadow, opacitySlider->value());
}
