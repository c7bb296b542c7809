// The overlays strip: empty until the catalogue answers, then "No Overlay" and the overlays; the
// markings of a restored project, early ones included; the picture item made on a first tap and
// kept; the scroll position it remembers; and an answer that comes after the panel is gone.

#include "content/SCBContentManager.h"
#include "content/SCBOverlay.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "model/SCBFilter.h"
#include "panels/SCBOverlayButton.h"
#include "panels/SCBOverlaysListView.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/panels/PanelHarness.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using panels_testing::Call;
using panels_testing::Calls;

SCBOverlayPtr overlay(int i, std::optional<std::string> fileName) {
    auto thumbnail = gfx::solidColorImage({70, 70}, gfx::Color::fromHSB(i / 4.0, 0.5, 0.7)).value();
    if (!fileName)
        return std::make_shared<SCBOverlay>("o" + std::to_string(i), "Overlay " + std::to_string(i),
                                            thumbnail);
    return std::make_shared<SCBOverlay>("o" + std::to_string(i), "Overlay " + std::to_string(i), thumbnail,
                                        *fileName, SCBBlendModeScreen);
}

// Three overlays: one with a picture among the resources, one whose picture cannot be read, one
// delivered with its item.
std::vector<SCBOverlayPtr> threeOverlays() {
    auto ready = overlay(2, std::nullopt);
    ready->overlayItem = std::make_shared<SCBOverlayItem>(ready->thumbnailImage, SCBBlendModeMultiply);
    return {overlay(0, "Vintage_Grain_Textures_7.jpg"), overlay(1, "Missing_Overlay.jpg"), ready};
}

// The catalogue's answer, held until the test gives it.
struct HeldAnswer {
    std::vector<SCBContentManager::OverlaysCompletion> waiting;
    SCBOverlaysListView::OverlaysSource source() {
        return [this](SCBContentManager::OverlaysCompletion completion) {
            waiting.push_back(std::move(completion));
        };
    }
    void answer(std::vector<SCBOverlayPtr> overlays, std::optional<core::Error> error = std::nullopt) {
        ASSERT_FALSE(waiting.empty());
        auto completion = std::move(waiting.front());
        waiting.erase(waiting.begin());
        completion(std::move(overlays), error);
    }
};

struct Recorder : SCBOverlaysListViewDelegate {
    panels_testing::CallLog log;
    std::vector<SCBOverlayPtr> reported;
    void overlaysListViewSelectedOverlay(SCBOverlaysListView& view, const SCBOverlayPtr& overlay) override {
        reported.push_back(overlay);
        std::string selected;
        for (const auto& button : view.overlayButtons())
            if (button->isSelected()) selected += std::to_string(button->tag()) + " ";
        log.record("overlaysListView:selectedOverlay:",
                   overlay->name + (overlay->identifier.empty() ? "" : " id " + overlay->identifier) +
                       (overlay->overlayItem ? " with item" : ""),
                   "selected " + selected + "row " +
                       panels_testing::describe(view.intensitySliderContainerView->alpha()));
    }
    void overlaysListViewChangedIntensity(SCBOverlaysListView&, double intensity) override {
        log.record("overlaysListView:changedIntensity:", panels_testing::describe(intensity));
    }
};

class OverlaysPanel : public ::testing::Test {
protected:
    panels_testing::PanelHost host;
    HeldAnswer held;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    SCBOverlaysListViewPtr panel = SCBOverlaysListView::create(held.source());

    OverlaysPanel() {
        panel->delegate = recorder;
        host.show(panel);
    }
    SCBOverlayButton& button(int tag) {
        for (const auto& b : panel->overlayButtons())
            if (b->tag() == tag) return *b;
        throw std::runtime_error("no button with tag " + std::to_string(tag));
    }
    std::vector<std::string> selectedIds() {
        std::vector<std::string> ids;
        for (const auto& b : panel->overlayButtons())
            if (b->isSelected()) ids.push_back(b->overlayID.value_or("none"));
        return ids;
    }
};

TEST_F(OverlaysPanel, EmptyUntilTheAnswerThenNoOverlayAndTheOverlays) {
    EXPECT_TRUE(panel->overlayButtons().empty());
    EXPECT_TRUE(panel->bindingOverlays);
    held.answer(threeOverlays());
    EXPECT_FALSE(panel->bindingOverlays);
    std::vector<double> xs;
    for (const auto& b : panel->overlayButtons())
        xs.push_back(b->frame().x());
    EXPECT_EQ(xs, (std::vector<double>{1, 72, 143, 214}));
    EXPECT_EQ(panel->overlaysScrollView->contentSize().width, 284);
    EXPECT_EQ(button(-1).overlayID, std::nullopt);
    EXPECT_EQ(button(-1).nameLabel->text(), "No Overlay");
    EXPECT_NE(button(-1).overlayImageView->image(), nullptr); // "NoOverlay"
    EXPECT_EQ(selectedIds(), (std::vector<std::string>{"none"}));
    EXPECT_EQ(panel->intensitySliderContainerView->alpha(), 0);
    // The name strip shows on the selected button only.
    EXPECT_FALSE(button(-1).nameLabel->isHidden() || button(-1).backgroundView->isHidden());
    EXPECT_TRUE(button(0).nameLabel->isHidden() && button(0).backgroundView->isHidden());
}

TEST_F(OverlaysPanel, AnEmptyOrFailedAnswerAddsNothing) {
    held.answer({});
    EXPECT_TRUE(panel->overlayButtons().empty());
    panel->reloadOverlayButtons();
    held.answer(threeOverlays(), core::Error{"com.company", -1, "Unknown error occured"});
    EXPECT_TRUE(panel->overlayButtons().empty());
    EXPECT_FALSE(panel->bindingOverlays);
}

TEST_F(OverlaysPanel, AMarkingBeforeTheAnswerIsAppliedOnceTheStripIsBuilt) {
    // The editor marks the restored project's overlay when it appears, before the catalogue
    // answered: the overlay is marked, not "No Overlay".
    panel->selectButtonWithOverlayID(std::string("o1"));
    held.answer(threeOverlays());
    EXPECT_EQ(selectedIds(), (std::vector<std::string>{"o1"}));
    EXPECT_EQ(panel->intensitySliderContainerView->alpha(), 1);
    // A project without an overlay marks "No Overlay", and shows the row.
    panel->intensitySliderContainerView->setAlpha(0);
    panel->selectButtonWithOverlayID(std::nullopt);
    EXPECT_EQ(selectedIds(), (std::vector<std::string>{"none"}));
    EXPECT_EQ(panel->intensitySliderContainerView->alpha(), 1);
    panel->setIntensitySliderValue(0.4);
    EXPECT_TRUE(recorder->log.calls.empty());
}

TEST_F(OverlaysPanel, TheFirstTapMakesTheItemAndLaterTapsHandTheSameOne) {
    held.answer(threeOverlays());
    host.tap(button(0));
    host.tap(button(0));
    host.tap(button(1)); // its picture cannot be read: reported without an item
    host.tap(button(2)); // delivered with its item
    host.tap(button(-1));
    EXPECT_EQ(recorder->log.take(),
              (Calls{{"overlaysListView:selectedOverlay:", "Overlay 0 id o0 with item", "selected 0 row 1"},
                     {"overlaysListView:selectedOverlay:", "Overlay 0 id o0 with item", "selected 0 row 1"},
                     {"overlaysListView:selectedOverlay:", "Overlay 1 id o1", "selected 1 row 1"},
                     {"overlaysListView:selectedOverlay:", "Overlay 2 id o2 with item", "selected 2 row 1"},
                     {"overlaysListView:selectedOverlay:", "No Overlay", "selected -1 row 0"}}));
    const auto& reported = recorder->reported;
    ASSERT_EQ(reported.size(), 5u);
    EXPECT_EQ(reported[0], panel->overlaysArray[0]);
    EXPECT_EQ(reported[0]->overlayItem, reported[1]->overlayItem);
    EXPECT_EQ(reported[0]->overlayItem->blendMode, SCBBlendModeScreen);
    EXPECT_EQ(reported[0]->overlayItem->imageOpacity, 1);
    EXPECT_EQ(reported[0]->overlayItem->image->pixelWidth(), 1600);
    EXPECT_EQ(reported[3]->overlayItem->blendMode, SCBBlendModeMultiply);
    // "No Overlay" is a new record each time, with the name alone.
    EXPECT_NE(reported[4], nullptr);
    EXPECT_TRUE(reported[4]->identifier.empty() && !reported[4]->overlayItem && !reported[4]->fileName);
}

TEST_F(OverlaysPanel, TheScrollPositionIsRememberedButNotWhileTheStripIsFilled) {
    std::vector<SCBOverlayPtr> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(overlay(i, std::nullopt));
    held.answer(many);
    panel->overlaysScrollView->setContentOffset({120, 0});
    EXPECT_EQ(panel->overlaysScrollViewCurrentContentXOffset, 120);
    // A refill: what moves the strip meanwhile is not remembered, and the offset comes back.
    panel->reloadOverlayButtons();
    panel->overlaysScrollView->setContentOffset({30, 0});
    EXPECT_EQ(panel->overlaysScrollViewCurrentContentXOffset, 120);
    held.answer(many);
    EXPECT_EQ(panel->overlaysScrollView->contentOffset().x, 120);
}

TEST(OverlaysPanelCatalogue, NoOverlayThenTheNinetyNineOverlays) {
    panels_testing::PanelHost host;
    auto panel = SCBOverlaysListView::create();
    host.show(panel);
    // The catalogue builds its list on the background pool and answers on the main queue.
    ASSERT_TRUE(testing_support::runMainUntil([&] {
        host.advance(0.01);
        return !panel->overlayButtons().empty();
    }));
    ASSERT_EQ(panel->overlayButtons().size(), 100u);
    EXPECT_EQ(panel->overlaysScrollView->contentSize().width, 7100);
    for (const auto& b : panel->overlayButtons())
        EXPECT_NE(b->overlayImageView->image(), nullptr) << b->tag();
    host.tap(*panel->overlayButtons()[2]);
    host.advance(0.5);
    EXPECT_NE(panel->overlaysArray[1]->overlayItem, nullptr);
    host.screenshot("panels-overlays");
}

TEST(OverlaysPanelLifetime, AnAnswerAfterThePanelIsGoneIsDropped) {
    panels_testing::PanelHost host;
    HeldAnswer held;
    {
        auto panel = SCBOverlaysListView::create(held.source());
        host.show(panel);
        panel->removeFromSuperview();
    }
    held.answer(threeOverlays()); // nothing is left to fill (AddressSanitizer would see a use)
    EXPECT_TRUE(held.waiting.empty());
}

} // namespace
