#include "panels/SCBFiltersListView.h"

#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBFilter.h"
#include "panels/SCBFilterButton.h"
#include "panels/SCBIntensityRow.h"
#include "panels/SCBStripSlide.h"
#include "platform/ui/controls/Slider.h"

SCBFiltersListView::SCBFiltersListView(FiltersSource source)
    : m_source(std::move(source)) {
    filtersScrollView = SCBCustomScrollView::create();
    filtersScrollView->setShowsHorizontalScrollIndicator(false);
    filtersScrollView->setShowsVerticalScrollIndicator(false);
    addSubview(filtersScrollView);

    SCBIntensityRow row = SCBIntensityRow::makeInPanel(*this);
    intensitySliderContainerView = row.container;
    intensitySliderTitleLabel = row.titleLabel;
    intensitySlider = row.slider;
    // The panel owns the slider, so the action may hold the panel by address.
    intensitySlider->addAction(ui::ControlEvents::ValueChanged,
                               [this](ui::Control&, const ui::Event*) { changedValueOfSlider(); });

    reloadFilterButtons();
}

void SCBFiltersListView::reloadFilterButtons() {
    if (!m_source) return;
    m_source([this](std::vector<SCBFilterPtr> filters, std::optional<core::Error> error) {
        if (error || filters.empty()) return;
        filtersArray = std::move(filters);
        for (size_t i = 0; i < filtersArray.size(); ++i) {
            const SCBFilterPtr& filter = filtersArray[i];
            auto button = std::make_shared<SCBFilterButton>(gfx::Rect{1 + 71.0 * double(i), 1, 70, 70},
                                                            filter->name, filter->image);
            button->filterID = filter->objectId;
            button->setTag(int(i));
            button->addAction(ui::ControlEvents::TouchUpInside, [this](ui::Control& sender, const ui::Event*) {
                tappedFilterButton(static_cast<SCBFilterButton&>(sender));
            });
            button->setSelected(i == 0);
            filtersScrollView->addSubview(button);
            filtersScrollView->setContentSize({button->frame().maxX(), 71});
        }
    });
}

std::vector<std::shared_ptr<SCBFilterButton>> SCBFiltersListView::filterButtons() const {
    std::vector<std::shared_ptr<SCBFilterButton>> buttons;
    for (const auto& view : filtersScrollView->subviews())
        if (auto button = std::dynamic_pointer_cast<SCBFilterButton>(view)) buttons.push_back(button);
    return buttons;
}

void SCBFiltersListView::deselectAllFilterButtons() {
    for (const auto& button : filterButtons())
        button->setSelected(false);
}

void SCBFiltersListView::tappedFilterButton(SCBFilterButton& button) {
    deselectAllFilterButtons();
    slideFiltersScrollViewForTappedStyle(button);
    animateWithPopScaleMultipler(button, 0.9, 0);
    button.setSelected(true);
    const double alpha = button.tag() <= 0 ? 0 : 1;
    auto row = intensitySliderContainerView;
    ui::View::animate(0.25, [&] { row->setAlpha(alpha); });
    if (button.tag() < 0 || size_t(button.tag()) >= filtersArray.size()) return;
    if (auto listener = delegate.lock()) listener->filtersListViewSelectedFilter(*this, filtersArray[size_t(button.tag())]);
}

void SCBFiltersListView::slideFiltersScrollViewForTappedStyle(SCBFilterButton& button) {
    SCBStripSlide::slide(*filtersScrollView, button, *this, true);
}

void SCBFiltersListView::selectButtonWitFilterID(const std::string& filterID) {
    for (const auto& button : filterButtons()) {
        const bool match = button->filterID == filterID;
        button->setSelected(match);
        if (match) intensitySliderContainerView->setAlpha(1);
    }
}

void SCBFiltersListView::setIntensitySliderValue(double value) {
    intensitySlider->setValue(float(value));
}

void SCBFiltersListView::changedValueOfSlider() {
    if (auto listener = delegate.lock()) listener->filtersListViewChangedIntensity(*this, double(intensitySlider->value()));
}

void SCBFiltersListView::updateConstraints() {
    SCBBaseView::updateConstraints();
    if (didSetupConstraints) return;
    SCBIntensityRow::installConstraints(*this, *filtersScrollView,
                                        {intensitySliderContainerView, intensitySliderTitleLabel, intensitySlider});
    didSetupConstraints = true;
}
