/*
 * Fills the filters strip from the source's answer. Each look gets a 70-point button, placed 71
 * points apart, tagged with its index into filtersArray and carrying the look's id. A tap clears
 * every marking, then slides the strip, pops and marks the button, fades the intensity row and
 * reports the look. Marking by id and the intensity slider go through the SCBIntensityStripView
 * helpers.
 */
#include "panels/SCBFiltersListView.h"

#include "foundation/SCBCustomScrollView.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBFilter.h"
#include "panels/SCBFilterButton.h"
#include "panels/SCBStripSlide.h"
#include "platform/ui/controls/Slider.h"

SCBFiltersListView::SCBFiltersListView(FiltersSource source)
    : m_source(std::move(source)) {
    filtersScrollView = strip();
    reloadFilterButtons();
}

void SCBFiltersListView::reloadFilterButtons() {
    // With no source, the strip stays empty.
    if (!m_source) return;
    m_source([this](std::vector<SCBFilterPtr> filters, std::optional<core::Error> error) {
        // An error or an empty list leaves filtersArray and the existing buttons as they were.
        if (error || filters.empty()) return;
        filtersArray = std::move(filters);
        for (size_t i = 0; i < filtersArray.size(); ++i) {
            const SCBFilterPtr& filter = filtersArray[i];
            // The button for look i spans 1 + 71i to 71(i + 1). After the loop, the content width
            // is 71 times the count: 5 looks give 355.
            auto button = std::make_shared<SCBFilterButton>(gfx::Rect{1 + 71.0 * double(i), 1, 70, 70},
                                                            filter->name, filter->image);
            button->filterID = filter->objectId;
            button->setTag(int(i));
            // The panel owns its buttons, so their actions may hold it by address.
            button->addAction(ui::ControlEvents::TouchUpInside,
                              [this](ui::Control& sender, const ui::Event*) {
                                  tappedFilterButton(static_cast<SCBFilterButton&>(sender));
                              });
            // The first look, "no filter", starts marked.
            button->setSelected(i == 0);
            filtersScrollView->addSubview(button);
            filtersScrollView->setContentSize({button->frame().maxX(), 71});
        }
    });
}

std::vector<std::shared_ptr<SCBFilterButton>> SCBFiltersListView::filterButtons() const {
    return stripButtons<SCBFilterButton>();
}

void SCBFiltersListView::deselectAllFilterButtons() {
    deselectAllButtons();
}

void SCBFiltersListView::tappedFilterButton(SCBFilterButton& button) {
    deselectAllFilterButtons();
    slideFiltersScrollViewForTappedStyle(button);
    animateWithPopScaleMultipler(button, 0.9, 0);
    button.setSelected(true);
    // Tag 0 fades the intensity row out, and any later look fades it in. This happens before the
    // range check, so a stray tag still marks the button but reports nothing.
    fadeIntensityRow(button.tag() <= 0 ? 0 : 1);
    if (button.tag() < 0 || size_t(button.tag()) >= filtersArray.size()) return;
    if (auto listener = delegate.lock())
        listener->filtersListViewSelectedFilter(*this, filtersArray[size_t(button.tag())]);
}

void SCBFiltersListView::slideFiltersScrollViewForTappedStyle(SCBFilterButton& button) {
    SCBStripSlide::slide(*filtersScrollView, button, *this, true);
}

void SCBFiltersListView::selectButtonWitFilterID(const std::string& filterID) {
    // The predicate matches on filterID, so the result does not depend on the order of
    // filtersArray.
    markButtons([&](const SCBPreviewButton& button) {
        return static_cast<const SCBFilterButton&>(button).filterID == filterID;
    });
}

void SCBFiltersListView::changedValueOfSlider() {
    if (auto listener = delegate.lock())
        listener->filtersListViewChangedIntensity(*this, double(intensitySlider->value()));
}
