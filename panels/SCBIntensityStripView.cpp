/*
 * Base view of the filter and overlay panels: it builds the sideways strip and the hidden
 * intensity row at construction, and it wires the slider to changedValueOfSlider, which subclasses
 * implement to report the value. Subclasses fill the strip themselves. They then use markButtons,
 * deselectAllButtons and fadeIntensityRow to keep button selection and row visibility in step. The
 * layout is installed once, on the first updateConstraints pass.
 */
#include "panels/SCBIntensityStripView.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "panels/SCBPreviewButton.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/LayoutConstraint.h"

SCBIntensityStripView::SCBIntensityStripView() {
    m_strip = SCBCustomScrollView::create();
    m_strip->setShowsHorizontalScrollIndicator(false);
    m_strip->setShowsVerticalScrollIndicator(false);
    addSubview(m_strip);

    intensitySliderContainerView = ui::View::create();
    // Hidden until a matching button or a fade raises the alpha.
    intensitySliderContainerView->setAlpha(0);
    addSubview(intensitySliderContainerView);

    intensitySliderTitleLabel = SCBLabel::create();
    intensitySliderTitleLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::LightGrey));
    intensitySliderTitleLabel->setTextAlignment(txt::TextAlignment::Center);
    intensitySliderTitleLabel->setText(SCBConstants::getLocalizedUpperCaseString("INTENSITY"));
    intensitySliderContainerView->addSubview(intensitySliderTitleLabel);

    intensitySlider = std::make_shared<ui::Slider>();
    intensitySlider->setMinimumValue(0);
    intensitySlider->setMaximumValue(1);
    intensitySlider->setValue(1);
    // The panel owns the slider, so the action may hold the panel by address.
    intensitySlider->addAction(ui::ControlEvents::ValueChanged,
                               [this](ui::Control&, const ui::Event*) { changedValueOfSlider(); });
    intensitySliderContainerView->addSubview(intensitySlider);
}

void SCBIntensityStripView::setIntensitySliderValue(double value) {
    intensitySlider->setValue(float(value));
}

void SCBIntensityStripView::markButtons(const std::function<bool(const SCBPreviewButton&)>& matches) {
    for (const auto& view : m_strip->subviews()) {
        auto* button = dynamic_cast<SCBPreviewButton*>(view.get());
        // Other subviews of the scroll view are skipped, so only preview buttons are tested.
        if (!button) continue;
        const bool match = matches(*button);
        button->setSelected(match);
        // A match shows the row at full alpha at once, without animation; a miss never hides it,
        // so the row keeps its alpha when nothing matches.
        if (match) intensitySliderContainerView->setAlpha(1);
    }
}

void SCBIntensityStripView::deselectAllButtons() {
    // The intensity row's alpha is left as it is.
    for (const auto& view : m_strip->subviews())
        if (auto* button = dynamic_cast<SCBPreviewButton*>(view.get())) button->setSelected(false);
}

void SCBIntensityStripView::fadeIntensityRow(double alpha) {
    auto row = intensitySliderContainerView;
    ui::View::animate(0.25, [&] { row->setAlpha(alpha); });
}

void SCBIntensityStripView::updateConstraints() {
    // The base pass runs on every call; only the activation below is one-time.
    SCBBaseView::updateConstraints();
    // Constraints are activated only once; a second pass would add a second copy of each.
    if (didSetupConstraints) return;
    // Same arithmetic as SCBIntensityRow: a text 60 wide gives t = 65, a slider at least 230 wide,
    // a centre shifted 32.5 right, and the title ending 10 left of the slider.
    const double t = intensitySliderTitleLabel->textWidth() + 5;
    ui::View& strip = *m_strip;
    ui::View& row = *intensitySliderContainerView;
    ui::View& title = *intensitySliderTitleLabel;
    ui::View& slider = *intensitySlider;
    // With autoresizing masks off, these constraints alone place the four frames.
    for (ui::View* placed : {&strip, &row, &title, &slider})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The strip is 71 high, a 70-point button plus its 1-point top gap; the row fills the rest of
    // the panel and the slider spans the row's height.
    ui::LayoutConstraint::activate({
        strip.heightAnchor().constraintEqualTo(71),
        strip.topAnchor().constraintEqualTo(topAnchor()),
        strip.leftAnchor().constraintEqualTo(leftAnchor()),
        strip.rightAnchor().constraintEqualTo(rightAnchor()),
        row.topAnchor().constraintEqualTo(strip.bottomAnchor()),
        row.leftAnchor().constraintEqualTo(leftAnchor()),
        row.rightAnchor().constraintEqualTo(rightAnchor()),
        row.bottomAnchor().constraintEqualTo(bottomAnchor()),
        slider.widthAnchor().constraintGreaterThanOrEqualTo(295 - t),
        slider.topAnchor().constraintEqualTo(strip.bottomAnchor()),
        slider.bottomAnchor().constraintEqualTo(row.bottomAnchor()),
        slider.centerXAnchor().constraintEqualTo(centerXAnchor(), t / 2),
        title.widthAnchor().constraintEqualTo(t),
        title.heightAnchor().constraintEqualTo(50),
        title.rightAnchor().constraintEqualTo(slider.leftAnchor(), -10),
        title.centerYAnchor().constraintEqualTo(slider.centerYAnchor()),
    });
    didSetupConstraints = true;
}
