/*
 * Builds the COLOR panel from a palette read once at creation. build lays out the optional
 * spectrum button and one swatch per shown entry in a horizontal scroll row, then adds the opacity
 * caption and slider. Each swatch's tag is its index into colors. Taps and slider changes reach
 * the tapped and changed methods through weakly captured actions, and those methods report to the
 * delegate. When multi-colour entries are shown, the random entry is the last element of colors,
 * and after each tap it is redrawn and its swatch rebuilt in place. Constraints are made once;
 * setHidesColorsList can force that first pass.
 */
#include "panels/SCBColorSettingsView.h"

#include "foundation/SCBColorButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIViewExtension.h"
#include "platform/core/Random.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Slider.h"

// build needs shared_from_this for its weak captures, and that cannot work inside the constructor,
// so build runs after make_shared. An empty ColorsSource gives an empty palette.
std::shared_ptr<SCBColorSettingsView>
SCBColorSettingsView::create(bool showsMultiColors, bool showsSpectrumButton, const ColorsSource& colors) {
    auto view = std::make_shared<SCBColorSettingsView>(Private{});
    view->showsMultiColors = showsMultiColors;
    view->build(showsSpectrumButton, colors ? colors() : std::vector<ColorEntry>{});
    return view;
}

void SCBColorSettingsView::build(bool showsSpectrumButton, std::vector<ColorEntry> palette) {
    std::weak_ptr<SCBColorSettingsView> weak =
        std::static_pointer_cast<SCBColorSettingsView>(shared_from_this());

    colorButtonsScrollView = SCBCustomScrollView::create();
    colorButtonsScrollView->setShowsHorizontalScrollIndicator(false);
    colorButtonsScrollView->setShowsVerticalScrollIndicator(false);
    addSubview(colorButtonsScrollView);

    colors = std::move(palette);
    // Appending the random entry after the catalogue keeps it last, which makeSwatch and
    // tappedColorButton both rely on.
    if (showsMultiColors) colors.push_back(getRandomColor());

    if (showsSpectrumButton) {
        // The spectrum button sits at x 0, so when present it is the first item of the row.
        m_spectrumButton = ui::Button::create(ui::ButtonType::Custom, {0, 0, kSwatchSide, kSwatchSide});
        m_spectrumButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Fill);
        m_spectrumButton->setContentVerticalAlignment(ui::ContentVerticalAlignment::Fill);
        m_spectrumButton->setImage(gfx::imageNamed("CircleColorPaletteIcon"), ui::ControlState::Normal);
        m_spectrumButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->tappedSpectrumButton();
        });
        colorButtonsScrollView->addSubview(m_spectrumButton);
    }
    // Without multi-colour, entries of two or more colours get no swatch, but the loop still uses
    // their index as the tag, so tags can skip numbers. Each x is the row's current subview count
    // times 45: with the spectrum button present, the first swatch lands at 45 and the next at 90.
    for (size_t i = 0; i < colors.size(); ++i)
        if (showsMultiColors || colors[i].size() < 2)
            makeSwatch(i, kSwatchSide * double(colorButtonsScrollView->subviews().size()));
    // The content width is the item count times 45; for example, the spectrum button plus 6
    // swatches gives 7 × 45 = 315.
    colorButtonsScrollView->setContentSize(
        {kSwatchSide * double(colorButtonsScrollView->subviews().size()), kSwatchSide});

    opacityLabel = SCBLabel::create();
    opacityLabel->setText(SCBConstants::getLocalizedString("OPACITY"));
    opacityLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::LightGrey));
    opacityLabel->setTextAlignment(txt::TextAlignment::Right);
    addSubview(opacityLabel);

    opacitySlider = std::make_shared<ui::Slider>();
    opacitySlider->setMinimumValue(0);
    opacitySlider->setMaximumValue(1);
    opacitySlider->setValue(1);
    opacitySlider->addAction(ui::ControlEvents::ValueChanged,
                             [weak](ui::Control& sender, const ui::Event* event) {
                                 if (auto self = weak.lock())
                                     self->changedValueOpacitySlider(static_cast<ui::Slider&>(sender), event);
                             });
    addSubview(opacitySlider);
}

std::shared_ptr<SCBColorButton> SCBColorSettingsView::makeSwatch(size_t index, double x) {
    auto swatch = SCBColorButton::create({x, 0, kSwatchSide, kSwatchSide}, colors[index]);
    swatch->setTag(int(index));
    std::weak_ptr<SCBColorSettingsView> weak =
        std::static_pointer_cast<SCBColorSettingsView>(shared_from_this());
    swatch->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control& sender, const ui::Event*) {
        if (auto self = weak.lock()) self->tappedColorButton(static_cast<SCBColorButton&>(sender));
    });
    if (showsMultiColors && index + 1 == colors.size()) {
        // The 21-point icon sits at 12 from the top-left corner, so 12 + 21 + 12 = 45 centres it
        // in the swatch. Turning off its interaction lets taps reach the swatch underneath.
        auto dice = std::make_shared<ui::ImageView>(gfx::Rect{12, 12, 21, 21});
        dice->setImage(gfx::imageNamed("DiceIcon"));
        dice->setContentMode(ui::ContentMode::ScaleAspectFit);
        dice->setUserInteractionEnabled(false);
        swatch->addSubview(dice);
        // tappedColorButton compares against this pointer to recognise the random swatch.
        m_randomButton = swatch;
    }
    colorButtonsScrollView->addSubview(swatch);
    return swatch;
}

void SCBColorSettingsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    // The slider is shifted right by half the caption width and is at least 295 minus that width.
    // For a 60-point caption, the slider is offset 30 and at least 235 wide, and the caption sits
    // 10 to its left.
    const double captionWidth = opacityLabel->textWidth() + 5;
    for (ui::View* view : std::initializer_list<ui::View*>{colorButtonsScrollView.get(), opacitySlider.get(),
                                                           opacityLabel.get()})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The height constraint is kept in a member so setHidesColorsList can change its constant
    // later.
    colorButtonsScrollViewHeightConstraint =
        colorButtonsScrollView->heightAnchor().constraintEqualTo(kSwatchSide);
    ui::LayoutConstraint::activate({
        colorButtonsScrollView->topAnchor().constraintEqualTo(topAnchor()),
        colorButtonsScrollView->leftAnchor().constraintEqualTo(leftAnchor()),
        colorButtonsScrollView->rightAnchor().constraintEqualTo(rightAnchor()),
        colorButtonsScrollViewHeightConstraint,
        opacitySlider->topAnchor().constraintEqualTo(colorButtonsScrollView->bottomAnchor()),
        opacitySlider->bottomAnchor().constraintEqualTo(bottomAnchor()),
        opacitySlider->centerXAnchor().constraintEqualTo(centerXAnchor(), captionWidth / 2),
        opacitySlider->widthAnchor().constraintGreaterThanOrEqualTo(295 - captionWidth),
        opacityLabel->rightAnchor().constraintEqualTo(opacitySlider->leftAnchor(), -10),
        opacityLabel->widthAnchor().constraintEqualTo(captionWidth),
        opacityLabel->heightAnchor().constraintEqualTo(50),
        opacityLabel->centerYAnchor().constraintEqualTo(opacitySlider->centerYAnchor()),
    });
    didSetupConstraints = true;
}

void SCBColorSettingsView::setOpacity(double opacity) {
    opacitySlider->setValue(float(opacity));
}

void SCBColorSettingsView::setHidesColorsList(bool hides) {
    colorButtonsScrollView->setHidden(hides);
    // Before the first layout pass the height constraint does not exist. Forcing the pass creates
    // it, so the next line never acts on null. A height of 0 lets the slider rise to the top.
    if (!colorButtonsScrollViewHeightConstraint) {
        setNeedsUpdateConstraints();
        updateConstraintsIfNeeded();
    }
    colorButtonsScrollViewHeightConstraint->setConstant(hides ? 0 : kSwatchSide);
}

SCBColorSettingsView::ColorEntry SCBColorSettingsView::getRandomColor() {
    auto& random = core::RandomSource::shared();
    // With uniform(3) drawing from 0 to 2, the count is 3 to 5. The hue is the low 8 bits over
    // 256, from 0 to about 0.996. Saturation and brightness are 0.5 plus the low 7 bits over 256:
    // a value of 127 gives about 0.996.
    const uint32_t count = 3 + random.uniform(3);
    ColorEntry entry;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t r1 = random.next32(), r2 = random.next32(), r3 = random.next32();
        entry.push_back(
            gfx::Color::fromHSB((r1 & 255) / 256.0, (r2 & 127) / 256.0 + 0.5, (r3 & 127) / 256.0 + 0.5, 1));
    }
    return entry;
}

void SCBColorSettingsView::tappedSpectrumButton() {
    if (auto listener = delegate.lock()) listener->colorSettingsViewSelectedSpectrum(*this);
}

void SCBColorSettingsView::tappedColorButton(SCBColorButton& button) {
    const int tag = button.tag();
    // A tag outside colors reports nothing.
    if (tag < 0 || size_t(tag) >= colors.size()) return;
    // The panel is held for the rest of the call, so the swap below still runs even if the
    // delegate drops the panel during the report.
    auto keep = shared_from_this();
    animateWithPopScaleMultipler(button, 1.1, 0);
    if (auto listener = delegate.lock()) listener->colorSettingsViewSelectedColor(*this, colors[size_t(tag)]);
    // The random entry draws new colours for its next tap, in the same place.
    if (!showsMultiColors || &button != m_randomButton.get()) return;
    // The centre does not move while the button pops, so subtracting 22.5 gives its resting left
    // edge: a centre of 337.5 gives an x of 315.
    const double x = button.center().x - kSwatchSide / 2; // the frame grows while it pops
    button.removeFromSuperview();
    m_randomButton = nullptr;
    // The entry is replaced before makeSwatch reads colors[index]. The item count is unchanged, so
    // the content size stays valid.
    colors.back() = getRandomColor();
    makeSwatch(colors.size() - 1, x);
}

void SCBColorSettingsView::changedValueOpacitySlider(ui::Slider& slider, const ui::Event* event) {
    // Values set from code come with no event or no touches, so they report nothing. Only Moved
    // and Ended phases of the first touch are reported; Began and Cancelled are not.
    if (!event || event->allTouches().empty()) return;
    const ui::TouchPhase phase = event->allTouches().front()->phase();
    auto listener = delegate.lock();
    if (!listener) return;
    if (phase == ui::TouchPhase::Moved)
        listener->colorSettingsViewChangedOpacity(*this, double(slider.value()));
    else if (phase == ui::TouchPhase::Ended)
        listener->colorSettingsViewDidFinishChangingOpacity(*this, double(slider.value()));
}
