// The filters strip: where its buttons stand, what a tap does and in which order, how far a tap
// slides the strip, and the markings the editor makes without hearing back.

#include "content/SCBContentManager.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "model/SCBFilter.h"
#include "panels/SCBFilterButton.h"
#include "panels/SCBFiltersListView.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Slider.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using panels_testing::Call;
using panels_testing::Calls;
using panels_testing::describe;

std::vector<SCBFilterPtr> looks(int count) {
    std::vector<SCBFilterPtr> filters;
    for (int i = 0; i < count; ++i) {
        auto filter = std::make_shared<SCBFilter>();
        filter->objectId = "look" + std::to_string(i);
        filter->name = "Look " + std::to_string(i);
        filter->image =
            gfx::solidColorImage({70, 70}, gfx::Color::fromHSB(i / double(count), 0.6, 0.8)).value();
        filters.push_back(filter);
    }
    return filters;
}

SCBFiltersListView::FiltersSource answering(std::vector<SCBFilterPtr> filters,
                                            std::optional<core::Error> error = std::nullopt) {
    return [filters, error](const SCBContentManager::FiltersCompletion& completion) {
        completion(filters, error);
    };
}

// Records every report with the selected tags, the row's alpha and the strip's offset at the call.
struct Recorder : SCBFiltersListViewDelegate {
    panels_testing::CallLog log;
    void filtersListViewSelectedFilter(SCBFiltersListView& view, const SCBFilterPtr& filter) override {
        log.record("filtersListView:selectedFilter:", filter->objectId, stateOf(view));
    }
    void filtersListViewChangedIntensity(SCBFiltersListView&, double intensity) override {
        log.record("filtersListView:changedIntensity:", describe(intensity));
    }
    static std::string stateOf(SCBFiltersListView& view) {
        std::string selected;
        for (const auto& button : view.filterButtons())
            if (button->isSelected()) selected += std::to_string(button->tag()) + " ";
        return "selected " + selected + "row " + describe(view.intensitySliderContainerView->alpha()) +
               " offset " + describe(view.filtersScrollView->contentOffset().x);
    }
};

class FiltersPanel : public ::testing::Test {
protected:
    panels_testing::PanelHost host;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    SCBFiltersListViewPtr panel;

    void build(int count, gfx::Size size = panels_testing::PanelHost::kPanelSize) {
        panel = SCBFiltersListView::create(answering(looks(count)));
        panel->delegate = recorder;
        host.show(panel, size);
    }
    SCBFilterButton& button(int tag) { return *panel->filterButtons().at(size_t(tag)); }
};

TEST_F(FiltersPanel, ThreeLooksStandSideBySideWithTheFirstSelected) {
    build(3);
    std::vector<double> xs;
    for (const auto& b : panel->filterButtons()) {
        xs.push_back(b->frame().x());
        EXPECT_EQ(b->frame().size, (gfx::Size{70, 70}));
        // The name strip shows on the selected button only.
        EXPECT_EQ(b->nameLabel->isHidden(), b->tag() != 0);
        EXPECT_EQ(b->layer()->borderWidth(), b->tag() == 0 ? 2 : 0);
    }
    EXPECT_EQ(xs, (std::vector<double>{1, 72, 143}));
    EXPECT_EQ(panel->filtersScrollView->contentSize(), (gfx::Size{213, 71}));
    EXPECT_EQ(button(1).nameLabel->text(), "Look 1");
    EXPECT_EQ(panel->intensitySliderContainerView->alpha(), 0);
    EXPECT_EQ(panel->intensitySlider->value(), 1);
    EXPECT_EQ(panel->filtersScrollView->frame(), (gfx::Rect{0, 0, 375, 71}));
    EXPECT_EQ(panel->intensitySliderContainerView->frame(), (gfx::Rect{0, 71, 375, 44}));
}

TEST_F(FiltersPanel, TheCatalogueLooksWithTheirPreviews) {
    panel = SCBFiltersListView::create();
    host.show(panel);
    std::vector<SCBFilterPtr> catalogue;
    SCBContentManager::getFiltersWithCompletionBlock([&](auto filters, auto) { catalogue = filters; });
    ASSERT_EQ(panel->filterButtons().size(), catalogue.size());
    EXPECT_EQ(catalogue.size(), 23u);
    for (const auto& b : panel->filterButtons())
        EXPECT_NE(b->overlayImageView->image(), nullptr) << b->filterID;
    host.tap(button(2));
    host.advance(0.5);
    host.screenshot("panels-filters");
}

TEST_F(FiltersPanel, AnEmptyOrFailedCatalogueLeavesTheStripEmpty) {
    for (auto source :
         {answering({}), answering(looks(2), core::Error{"com.company", 2, "File not found"})}) {
        auto empty = SCBFiltersListView::create(source);
        host.show(empty);
        EXPECT_TRUE(empty->filterButtons().empty());
        EXPECT_TRUE(empty->filtersArray.empty());
        empty->removeFromSuperview();
    }
}

TEST_F(FiltersPanel, ATapSelectsPopsShowsTheRowAndReportsLast) {
    build(3);
    host.tap(button(2));
    // At the report the look is selected alone and the row's alpha is on its way to 1; the button
    // pops.
    EXPECT_EQ(recorder->log.take(),
              (Calls{{"filtersListView:selectedFilter:", "look2", "selected 2 row 1 offset 0"}}));
    EXPECT_TRUE(button(2).layer()->hasAnimations());
    host.advance(0.3);
    EXPECT_TRUE(button(2).nameLabel->isHidden() == false && button(0).nameLabel->isHidden());

    // The selected look again: reported again. The first look hides the row over 0.25 s.
    host.tap(button(2));
    host.tap(button(0));
    EXPECT_EQ(recorder->log.take(),
              (Calls{{"filtersListView:selectedFilter:", "look2", "selected 2 row 1 offset 0"},
                     {"filtersListView:selectedFilter:", "look0", "selected 0 row 0 offset 0"}}));
    EXPECT_GT(panel->intensitySliderContainerView->layer()->presentation().opacity, 0);
    host.advance(0.3);
    EXPECT_EQ(panel->intensitySliderContainerView->layer()->presentation().opacity, 0);
}

TEST_F(FiltersPanel, ATapSlidesTheStripIntoViewButNeverBelowZero) {
    // A 375-point panel with 10 looks (content 710): a button at x = 300 ends with its left edge at
    // 256, one at x = 20 at 49, unless the offset would go below 0.
    build(10);
    struct Case {
        int tag;
        double offset, expectedOffset;
    };
    const Case cases[] = {
        {5, 56, 100},  // 356 - 56 = 300 > 375 - 119: left edge at 256
        {2, 123, 94},  // 143 - 123 = 20 < 49: left edge at 49
        {0, 10, 0},    // -9 < 49, but 10 - 9 - 49 is below 0
        {9, 335, 335}, // the end of the content
    };
    for (const auto& c : cases) {
        panel->filtersScrollView->setContentOffset({c.offset, 0});
        host.tap(button(c.tag));
        host.advance(0.3);
        EXPECT_DOUBLE_EQ(panel->filtersScrollView->contentOffset().x, c.expectedOffset) << "tag " << c.tag;
    }
}

TEST_F(FiltersPanel, ContentNarrowerThanTheStripStaysAtZero) {
    // 3 looks (213 points) in a 250-point panel: the third stands in the right zone, and the end of
    // the content would be at -37.
    build(3, {250, 115});
    host.tap(button(2));
    host.advance(0.3);
    EXPECT_EQ(panel->filtersScrollView->contentOffset().x, 0);
}

TEST_F(FiltersPanel, TheEditorsMarkingsAreSilent) {
    build(3);
    // Restoring a project whose filter is the first look shows the row all the same.
    panel->selectButtonWitFilterID("look0");
    EXPECT_TRUE(button(0).isSelected());
    EXPECT_EQ(panel->intensitySliderContainerView->alpha(), 1);
    panel->selectButtonWitFilterID("look1");
    EXPECT_FALSE(button(0).isSelected());
    EXPECT_TRUE(button(1).isSelected());
    // An identifier of no look unmarks every button and leaves the row as it is.
    panel->selectButtonWitFilterID("#Unknown");
    for (const auto& b : panel->filterButtons())
        EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(panel->intensitySliderContainerView->alpha(), 1);
    panel->setIntensitySliderValue(0.3);
    EXPECT_EQ(panel->intensitySlider->value(), 0.3f);
    EXPECT_TRUE(recorder->log.calls.empty());
}

TEST_F(FiltersPanel, TheSliderReportsItsValue) {
    build(3);
    host.tap(button(1));
    host.advance(0.3);
    recorder->log.take();
    ui::Slider& slider = *panel->intensitySlider;
    const gfx::Rect track = slider.trackRectForBounds(slider.bounds());
    const gfx::Rect thumb = slider.thumbRectForBounds(slider.bounds(), track, 1);
    host.fingers().drag(host.onScreen(slider, {thumb.midX(), thumb.midY()}),
                        host.onScreen(slider, {track.x() - 20, thumb.midY()}), 4);
    ASSERT_FALSE(recorder->log.calls.empty());
    EXPECT_EQ(recorder->log.calls.back(), (Call{"filtersListView:changedIntensity:", "0", ""}));
}

} // namespace
