// The watermark list on a temporary store: the empty state, the thumbnails' places and tags, the
// choice of a watermark or of none, the wiggling delete mode, and deletions, the active
// watermark's and one the panel no longer knows.

#include "foundation/SCBButton.h"
#include "model/SCBProject.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCBWatermarkOptionButton.h"
#include "panels/SCBWatermarkSettingsView.h"
#include "platform/core/Random.h"
#include "platform/gfx/ImageOps.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/panels/PanelHarness.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using panels_testing::Call;
using panels_testing::Calls;

// Records every report; a deletion removes the watermark from the store, as the editor does.
struct Recorder : SCBWatermarkSettingsViewDelegate {
    panels_testing::CallLog log;
    void watermarkSettingsViewSelectedWatermark(SCBWatermarkSettingsView&,
                                                const SCBWatermarkPtr& watermark) override {
        log.record("watermarkSettingsView:selectedWatermark:", watermark ? *watermark->text : "nil");
    }
    void watermarkSettingsViewDeletedWatermark(SCBWatermarkSettingsView&,
                                               const SCBWatermarkPtr& watermark) override {
        log.record("watermarkSettingsView:deletedWatermark:", *watermark->text);
        SCBWatermarksManager::removeWatermark(watermark);
    }
    void watermarkSettingsViewAddButtonTapped(SCBWatermarkSettingsView&) override {
        log.record("watermarkSettingsViewAddButtonTapped:");
    }
};

class WatermarksPanel : public ::testing::Test {
protected:
    // The editor gives this panel its whole menu area; its tab bar covers the lowest 35 points.
    static constexpr gfx::Size kPanelSize{375, 150};

    panels_testing::PanelHost host;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    SCBWatermarkSettingsViewPtr panel = SCBWatermarkSettingsView::create();
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();

    WatermarksPanel() {
        registerModelArchiveClasses();
        core::RandomSource::install(random);
        panel->delegate = recorder;
    }
    ~WatermarksPanel() override { core::RandomSource::install(nullptr); }

    static SCBWatermarkPtr addTextWatermark(const std::string& text, const gfx::Color& tile) {
        auto watermark = std::make_shared<SCBWatermark>();
        watermark->text = text;
        watermark->fontName = "Bebas";
        watermark->color = gfx::Color::white();
        watermark->image = gfx::solidColorImage({120, 40}, tile).value();
        watermark->listingImage = gfx::solidColorImage({200, 100}, tile).value();
        SCBWatermarksManager::addWatermark(watermark);
        return watermark;
    }
    void showWithThree() {
        addTextWatermark("First", gfx::Color(0.9, 0.5, 0.2));
        addTextWatermark("Second", gfx::Color(0.2, 0.6, 0.9));
        addTextWatermark("Third", gfx::Color(0.4, 0.8, 0.4));
        host.show(panel, kPanelSize);
        panel->setMode(3);
        panel->reloadDataRecreatingButtons(true);
    }
    std::vector<std::string> selectedTexts() {
        std::vector<std::string> texts;
        for (const auto& button : panel->optionButtons())
            if (button->isSelected()) texts.push_back(*button->watermark()->text);
        return texts;
    }
    static bool wiggles(const SCBWatermarkOptionButton& button) {
        return button.layer()->animationForKey(SCBWatermarkOptionButton::kWiggleAnimationKey) != nullptr &&
               !button.deleteButton->isHidden();
    }
};

TEST_F(WatermarksPanel, AnEmptyStoreLeavesTheAddButtonAlone) {
    host.show(panel, kPanelSize);
    panel->setMode(2);
    panel->reloadDataRecreatingButtons(true);
    EXPECT_TRUE(panel->optionButtons().empty());
    EXPECT_TRUE(panel->noWatermarkButton->isHidden());
    EXPECT_FALSE(panel->listAddWatermarkButton->isHidden());
    EXPECT_EQ(panel->noWatermarkButton->layer()->borderWidth(), 0);
    EXPECT_FALSE(panel->noWatermarksView->isHidden());
    EXPECT_TRUE(panel->watermarksListScrollView->isHidden());
    EXPECT_EQ(panel->firstTimeAddWatermarkButton->frame(), (gfx::Rect{72.5, 75, 230, 55}));
    host.screenshot("panels-watermarks-empty");
    host.tap(*panel->firstTimeAddWatermarkButton);
    EXPECT_EQ(recorder->log.take(), (Calls{{"watermarkSettingsViewAddButtonTapped:"}}));
    // Modes other than 2 and 3 change nothing.
    panel->setMode(4);
    EXPECT_FALSE(panel->noWatermarksView->isHidden());
}

TEST_F(WatermarksPanel, ThreeWatermarksStandEvery105PointsAfterTheFixedButtons) {
    showWithThree();
    std::vector<double> xs;
    std::vector<int> tags;
    for (const auto& button : panel->optionButtons()) {
        xs.push_back(button->frame().x());
        tags.push_back(button->tag());
        EXPECT_EQ(button->frame().size, (gfx::Size{115, 115}));
        EXPECT_NE(button->listingImageView->image(), nullptr);
        EXPECT_EQ(button->listingImageView->contentMode(), ui::ContentMode::ScaleAspectFit);
    }
    EXPECT_EQ(xs, (std::vector<double>{210, 315, 420}));
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(panel->watermarksListScrollView->contentSize().width, 545);
    EXPECT_FALSE(panel->noWatermarkButton->isHidden());
    // No active watermark: no border anywhere. NO WATERMARK then draws its own and reports nil.
    EXPECT_TRUE(selectedTexts().empty());
    EXPECT_EQ(panel->noWatermarkButton->layer()->borderWidth(), 0);
    host.tap(*panel->noWatermarkButton);
    EXPECT_EQ(panel->noWatermarkButton->layer()->borderWidth(), 1);
    host.tap(*panel->optionButtons()[1]);
    EXPECT_EQ(panel->noWatermarkButton->layer()->borderWidth(), 0);
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"Second"}));
    EXPECT_EQ(panel->optionButtons()[1]->backgroundView->layer()->borderWidth(), 1);
    host.tap(*panel->listAddWatermarkButton);
    EXPECT_EQ(recorder->log.take(), (Calls{{"watermarkSettingsView:selectedWatermark:", "nil"},
                                           {"watermarkSettingsView:selectedWatermark:", "Second"},
                                           {"watermarkSettingsViewAddButtonTapped:"}}));
    // A reload without rebuilding keeps the buttons and their selection.
    const auto before = panel->optionButtons();
    panel->reloadDataRecreatingButtons(false);
    EXPECT_EQ(panel->optionButtons(), before);
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"Second"}));
}

TEST_F(WatermarksPanel, PictureWatermarksFillTheirSquareAndAMissingListingPictureLeavesItEmpty) {
    auto logo = std::make_shared<SCBWatermark>();
    logo->image = gfx::solidColorImage({100, 60}, gfx::Color(0.8, 0.2, 0.5)).value();
    logo->listingImage = logo->image;
    SCBWatermarksManager::addWatermark(logo);
    auto lost = addTextWatermark("Lost", gfx::Color(0.5, 0.5, 0.5));
    ASSERT_TRUE(
        SCBWatermarksManager::deleteWatermarkImageWithWatermarkID(lost->identifier() + "_listingImage").ok());
    host.show(panel, kPanelSize);
    panel->reloadDataRecreatingButtons(true);
    const auto buttons = panel->optionButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->listingImageView->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_NE(buttons[0]->listingImageView->image(), nullptr);
    EXPECT_EQ(buttons[1]->listingImageView->image(), nullptr);
}

TEST_F(WatermarksPanel, ALongPressWigglesEveryThumbnailUntilOneIsTapped) {
    showWithThree();
    // The direction of each wiggle comes from the lowest bit of a fresh 32-bit draw.
    random->words = {1, 2, 3};
    host.fingers().longPress(host.onScreen(*panel->optionButtons()[0], {57, 57}));
    for (const auto& button : panel->optionButtons())
        EXPECT_TRUE(wiggles(*button));
    // The long press calls at its start and at its end: each call restarts every wiggle.
    std::vector<double> angles;
    for (const auto& button : panel->optionButtons()) {
        auto wiggle = button->layer()->animationForKey(SCBWatermarkOptionButton::kWiggleAnimationKey);
        EXPECT_EQ(wiggle->keyPath, "transform");
        EXPECT_FALSE(wiggle->fromValue.has_value());
        EXPECT_TRUE(wiggle->autoreverses);
        EXPECT_EQ(wiggle->duration, 0.12);
        EXPECT_EQ(wiggle->repeatCount, 10000);
        const auto& to = std::get<gfx::Transform3D>(*wiggle->toValue);
        angles.push_back(std::atan2(to.m12, to.m11));
    }
    EXPECT_EQ(angles.size(), 3u);
    for (double angle : angles)
        EXPECT_NEAR(std::abs(angle), 0.05, 1e-9);

    // The fixed buttons leave delete mode on; a thumbnail ends it for all and is chosen.
    host.tap(*panel->noWatermarkButton);
    host.tap(*panel->listAddWatermarkButton);
    for (const auto& button : panel->optionButtons())
        EXPECT_TRUE(wiggles(*button));
    host.screenshot("panels-watermarks-delete-mode");
    host.tap(*panel->optionButtons()[0]);
    for (const auto& button : panel->optionButtons()) {
        EXPECT_FALSE(button->layer()->animationForKey(SCBWatermarkOptionButton::kWiggleAnimationKey));
        EXPECT_TRUE(button->deleteButton->isHidden());
    }
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"First"}));
    EXPECT_EQ(recorder->log.take().back(), (Call{"watermarkSettingsView:selectedWatermark:", "First"}));
}

TEST_F(WatermarksPanel, TheSignOfEachWiggleFollowsItsDraw) {
    showWithThree();
    random->words = {1, 2, 3};
    panel->toggleDeleteModeActive(true);
    std::vector<bool> negative;
    for (const auto& button : panel->optionButtons()) {
        auto wiggle = button->layer()->animationForKey(SCBWatermarkOptionButton::kWiggleAnimationKey);
        negative.push_back(std::get<gfx::Transform3D>(*wiggle->toValue).m12 < 0);
    }
    EXPECT_EQ(negative, (std::vector<bool>{true, false, true}));
}

TEST_F(WatermarksPanel, DeletingTheActiveWatermarkRebuildsFromTheStore) {
    showWithThree();
    const auto watermarks = *SCBWatermarksManager::getWatermarks();
    SCBWatermarksManager::setAsActiveWatermark(watermarks[1]);
    panel->reloadDataRecreatingButtons(true);
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"Second"}));
    panel->toggleDeleteModeActive(true);
    // The delete control of the tapped button goes with its button while its tap runs.
    host.tap(*panel->optionButtons()[1]->deleteButton);
    EXPECT_EQ(recorder->log.take(), (Calls{{"watermarkSettingsView:deletedWatermark:", "Second"}}));
    std::vector<std::string> texts;
    for (const auto& button : panel->optionButtons()) {
        texts.push_back(*button->watermark()->text);
        EXPECT_TRUE(button->deleteButton->isHidden());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"First", "Third"}));
    EXPECT_EQ(panel->optionButtons()[1]->frame().x(), 315);
    EXPECT_TRUE(selectedTexts().empty()); // the store has no active watermark any more
}

TEST_F(WatermarksPanel, ADeleteTagOutsideTheListLastReadIsIgnored) {
    showWithThree();
    // The store loses its last watermark behind the panel's back and the panel re-reads the list
    // without rebuilding: the third button's tag names no watermark any more.
    SCBWatermarksManager::removeWatermark(SCBWatermarksManager::getWatermarks()->back());
    panel->reloadDataRecreatingButtons(false);
    panel->watermarksListScrollView->setContentOffset({170, 0}); // the end of the strip
    panel->toggleDeleteModeActive(true);
    host.tap(*panel->optionButtons()[2]->deleteButton);
    EXPECT_EQ(panel->optionButtons().size(), 3u);
    // The thumbnail's tap ends delete mode (it reached the button) and reports nothing.
    host.tap(*panel->optionButtons()[2]);
    EXPECT_TRUE(panel->optionButtons()[2]->deleteButton->isHidden());
    EXPECT_TRUE(recorder->log.calls.empty());
}

} // namespace
