// The editor's saves: autosave after an edit only, the save on leaving the foreground, BACK waiting
// for a running save, a failed save at BACK, quitting right after an edit, and quitting while a
// design opened again is still being built, saving or quitting while a drawing fades in, and saving
// after a text that was fading in is gone.

#include "tests/editor/EditorHarness.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "editor/SCBEditTextViewController.h"
#include "editor/SCBProjectSaving.h"
#include "editor/SCBTextElementDesign.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBNotificationNames.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "panels/SCBTextStylesHistoryView.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Application.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

using editor_testing::EditorHost;
using editor_testing::photo;

using Receiver = editor_testing::SavedProjects;

class EditorSaving : public ::testing::Test {
protected:
    EditorSaving() { editor_testing::registerProjectArchiveClasses(); }
    SCBProjectPtr stored() {
        const auto ids = SCBProjectsManager::getProjectIDs();
        if (ids.size() != 1) return nullptr;
        auto project = SCBProjectsManager::loadProjectWithID(ids[0]);
        return project.ok() ? *project : nullptr;
    }
    SCBProjectEditViewControllerPtr newDesign() {
        auto editor =
            SCBProjectEditViewController::create(photo({1200, 800}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1}),
                                                 std::make_shared<SCBSharedObject>(), receiver);
        host.show(editor);
        host.advance(1);
        return editor;
    }
    // Lets renders, writes and their completions run.
    void settle() { host.settleSaves(); }
    // The application as a quit finds it: launched on the test's window, with a delegate that asks
    // the open editor to save when it leaves the foreground, as the application's does.
    ui::Application& launchApplication() {
        struct Posting : ui::ApplicationDelegate {
            void applicationDidEnterBackground(ui::Application&) override {
                core::NotificationCenter::defaultCenter().post(kSCBAutoSaveCurrentProjectNotification);
            }
        };
        auto& app = ui::Application::shared();
        app.reset();
        app.setWindow(host.screen().window());
        app.setDelegate(std::make_shared<Posting>());
        app.finishLaunching();
        return app;
    }
    void endApplication() {
        auto& app = ui::Application::shared();
        app.reset();
        app.setWindow(host.screen().window());
    }

    EditorHost host;
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

TEST_F(EditorSaving, AutosaveOnlyAfterAnEditAndTheBackgroundSaveEvenWithout) {
    auto editor = newDesign();
    host.advance(10);
    settle();
    EXPECT_TRUE(SCBProjectsManager::getProjectIDs().empty());
    EXPECT_EQ(editor->startingProject, nullptr);

    // Edited: the next tick saves without a thumbnail render: the background covering 300 x 300,
    // scaled on the background queue, stored as made.
    editor->beganEditing = true;
    host.advance(10);
    settle();
    ASSERT_NE(editor->startingProject, nullptr);
    EXPECT_EQ(editor->startingProject->thumbnailImage->size(), (gfx::Size{450, 300}));
    const auto expected = project_saving::defaultThumbnail(editor->initialImage);
    const auto written =
        SCBProjectsManager::getThumbnailImageWithProjectID(editor->startingProject->projectID);
    ASSERT_TRUE(expected && written);
    ASSERT_EQ(written->pixelWidth(), expected->pixelWidth());
    ASSERT_EQ(written->pixelHeight(), expected->pixelHeight());
    for (int y = 0; y < expected->pixelHeight(); ++y)
        ASSERT_TRUE(std::equal(expected->row(y), expected->row(y) + expected->pixelWidth(), written->row(y)))
            << "row " << y;
    EXPECT_TRUE(receiver->told.empty());
    auto project = stored();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->dimensions, (gfx::Size{1200, 800}));
    EXPECT_EQ(project->slabTextItems.size(), 1u);

    // Leaving the foreground saves with a rendered thumbnail and tells the home screen.
    core::NotificationCenter::defaultCenter().post(kSCBAutoSaveCurrentProjectNotification);
    EXPECT_FALSE(editor->editingAreaCenteringFakeView->isHidden()); // the freeze frame
    settle();
    EXPECT_TRUE(editor->editingAreaCenteringFakeView->isHidden());
    EXPECT_EQ(editor->startingProject->thumbnailImage->size(), (gfx::Size{300, 200}));
    ASSERT_EQ(receiver->told.size(), 1u);
    EXPECT_EQ(receiver->told[0], editor->startingProject);
    EXPECT_EQ(SCBProjectsManager::getProjectIDs().size(), 1u);
}

// BACK during a save with a thumbnail waits for it and saves once more; the design stored is the
// editor's, and the home screen hears of the project.
TEST_F(EditorSaving, BackWaitsForTheRunningSave) {
    auto editor = newDesign();
    editor->sharedObject->filterName = "Sunny";
    core::NotificationCenter::defaultCenter().post(kSCBAutoSaveCurrentProjectNotification);
    editor->beganEditing = true;
    editor->tappedBackButton();
    EXPECT_TRUE(editor->saveInprogress);
    EXPECT_TRUE(receiver->told.empty());
    settle();
    EXPECT_FALSE(editor->saveInprogress);
    ASSERT_EQ(receiver->told.size(), 3u); // two saves with thumbnails, then the close
    ASSERT_NE(receiver->told[2], nullptr);
    EXPECT_EQ(receiver->told[2], editor->startingProject);
    auto project = stored();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->sharedObject->filterName, "Sunny");
    EXPECT_EQ(project->slabTextItems.size(), 1u);
    ui::ProgressHUD::dismiss();
}

TEST_F(EditorSaving, AFailedSaveAtBackIsShownAndTheEditorStays) {
    auto editor = newDesign();
    // No project folder can be made.
    const auto projects = SCBConstants::getApplicationProjectsDirectory();
    std::filesystem::create_directories(projects.parent_path());
    std::filesystem::remove_all(projects);
    std::ofstream(projects) << "in the way";
    editor->beganEditing = true;
    editor->tappedBackButton();
    settle();
    EXPECT_TRUE(receiver->told.empty());
    EXPECT_EQ(editor->startingProject, nullptr);
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    EXPECT_TRUE(editor->autoSaveTimer->isValid());
    ui::ProgressHUD::dismiss();
    host.advance(1);
}

// Quitting right after an edit: the save the quit starts (a thumbnail render, then the store's
// write) finishes before the program ends.
TEST_F(EditorSaving, AQuitRightAfterAnEditLeavesTheProjectWritten) {
    auto& app = launchApplication();
    auto editor = newDesign();
    editor->beganEditing = true;
    EXPECT_TRUE(app.terminate(10));
    auto project = stored();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->slabTextItems.size(), 1u);
    EXPECT_EQ(SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID)->pixelWidth() * 2,
              SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID)->pixelHeight() * 3);
    endApplication();
}

// A design opened again is built a few text elements a turn of the main loop, behind the progress
// indicator, so that the window goes on drawing and reading input (a quit) however many it holds.
// Until the last is built the project on disk is the design: a save asked for meanwhile, or before
// the editor has appeared (a quit while it slides in), writes nothing and the quit goes at once;
// after a change, a save waits for the last element and writes them all.
TEST_F(EditorSaving, AReopenedDesignIsBuiltAFewElementsATurnAndSavedOnlyWholeOnceChanged) {
    // Texts 250 points wide, each costing a fraction of what a turn builds.
    constexpr size_t kItems = 24;
    auto project = SCBProjectsManager::createProject();
    ASSERT_TRUE(project);
    project->backgroundImage = photo({1200, 1600}, {0.3, 0.5, 0.8, 1}, {0.9, 0.8, 0.5, 1});
    project->dimensions = {1200, 1600};
    project->sharedObject = std::make_shared<SCBSharedObject>();
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    for (size_t i = 0; i < kItems; ++i) {
        auto design = SCBTextElementDesign::createDefault(project->backgroundImage);
        auto slab = std::make_shared<SCBSlabText>(styles.at(i), "TEXT " + std::to_string(i), 250,
                                                  design->colors, false);
        project->slabTextItems.push_back(std::make_shared<SCBSlabTextItem>(slab, design));
    }
    SCBProjectsManager::saveProject(project, {});
    settle();
    const auto archive = *SCBConstants::getProjectPathWithProjectID(project->projectID) / "project.SCB";
    const std::string before = testing_support::readFile(archive);
    const auto writtenTexts = [&] {
        std::vector<std::string> texts;
        auto written = SCBProjectsManager::loadProjectWithID(project->projectID);
        EXPECT_TRUE(written.ok());
        for (const auto& item : written.ok() ? (*written)->slabTextItems : std::vector<SCBSlabTextItemPtr>{})
            if (auto slab = std::dynamic_pointer_cast<SCBSlabText>(item->slabText))
                texts.push_back(slab->text());
        return texts;
    };

    // Opened, and quit while it is built.
    auto& app = launchApplication();
    auto editor = SCBProjectEditViewController::createWithProject(project, receiver);
    const auto built = [&] { return editor->imageEditorView->elementsView()->subviews().size(); };
    bool saved = false;
    editor->saveCurrentDesignAsProjectUpdatingThumbnail(true, [&](std::optional<core::Error> error) {
        EXPECT_FALSE(error);
        saved = true;
    });
    EXPECT_TRUE(saved);
    host.show(editor);
    const size_t firstTurn = built();
    EXPECT_GT(firstTurn, 1u);
    EXPECT_LT(2 * firstTurn, kItems);
    EXPECT_TRUE(editor->isRestoringProject());
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    core::RunLoop::main().runUntilIdle();
    EXPECT_GT(built(), firstTurn);
    EXPECT_LT(built(), kItems);
    EXPECT_TRUE(app.terminate(10));
    SCBProjectsManager::waitUntilAllWritesFinish();
    EXPECT_TRUE(testing_support::readFile(archive) == before) << "the project was written again";
    endApplication();

    // Opened again, and changed while it is built: the save waits for the other elements.
    editor = SCBProjectEditViewController::createWithProject(
        *SCBProjectsManager::loadProjectWithID(project->projectID), receiver);
    editor->startingProject->backgroundImage = project->backgroundImage;
    host.show(editor);
    editor->beganEditing = true;
    saved = false;
    editor->saveCurrentDesignAsProjectUpdatingThumbnail(false,
                                                        [&](std::optional<core::Error>) { saved = true; });
    core::RunLoop::main().runUntilIdle();
    SCBProjectsManager::waitUntilAllWritesFinish();
    EXPECT_TRUE(editor->isRestoringProject());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(testing_support::readFile(archive) == before) << "the project was written again";
    while (editor->isRestoringProject())
        core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(built(), kItems);
    settle();
    EXPECT_TRUE(saved);
    const auto texts = writtenTexts();
    ASSERT_EQ(texts.size(), kItems);
    for (size_t i = 0; i < kItems; ++i)
        EXPECT_EQ(texts[i], "TEXT " + std::to_string(i));
    host.advance(1);
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
}

// A save asked for while a drawing fades in (a style tapped, then the window loses the focus or a
// picture is handed over) draws the design as it comes to rest: a text filled with its gradient is
// drawn so in the thumbnail, not as its plain pieces before the gradient is laid on them.
TEST_F(EditorSaving, ASaveDuringAFadeDrawsTheDesignAtRest) {
    auto editor = newDesign();
    auto design = editor->createDefaultSlabTextElementViewDesign();
    design->gradientFillOpacity = 1;
    design->gradientStartColor = gfx::Color{0.6, 0.5, 0.6, 1};
    design->gradientEndColor = gfx::Color{0.1, 0.1, 0.1, 1};
    ASSERT_TRUE(editor->applySlabTextElementViewDesign(design, false, true));
    core::NotificationCenter::defaultCenter().post(kSCBAutoSaveCurrentProjectNotification);
    settle();
    ASSERT_NE(editor->startingProject, nullptr);
    const auto written =
        SCBProjectsManager::getThumbnailImageWithProjectID(editor->startingProject->projectID);
    ASSERT_NE(written, nullptr);
    const auto atRest = host.renderDesign(*editor, written->size());
    ASSERT_NE(atRest, nullptr);
    ASSERT_EQ(atRest->pixelWidth(), written->pixelWidth());
    EXPECT_LT(editor_testing::normalisedRmse(*written, *atRest), 0.01);
}

// A text of many short lines fades in a moment a line: many seconds, longer than a quit waits for
// its save. A quit meanwhile (the system's, as a session ends) saves the edit at once, the drawing
// brought to rest: the thumbnail draws it filled with its gradient, as the canvas then shows it.
TEST_F(EditorSaving, AQuitDuringALongFadeSavesTheEditAtOnce) {
    auto& app = launchApplication();
    auto editor = newDesign();
    auto element = editor->selectedSlabTextElementView();
    ASSERT_NE(element, nullptr);
    element->setGradientStartColor({0.6, 0.5, 0.6, 1});
    element->setGradientEndColor({0.1, 0.1, 0.1, 1});
    element->setGradientFillOpacity(1);
    core::UserDefaults::standard().setBool(true, SCBEditTextViewController::kForcesManualLineBreaksKey);
    // As many lines as a text may have: one letter each.
    std::string typed = "A";
    for (int line = 1; line < 175; ++line)
        typed += std::string("\n") + char('A' + line % 26);
    editor->editTextViewControllerDismissedWithText(*SCBEditTextViewController::create("", nullptr), typed);
    host.advance(1);
    ASSERT_TRUE(editor->processingStyle) << "the fade is over already";

    // The quit's wait, on the program's clock (which the fade runs on).
    const double asked = core::Clock::current().now();
    EXPECT_TRUE(app.terminate(10));
    EXPECT_LT(core::Clock::current().now() - asked, 1);
    EXPECT_FALSE(editor->processingStyle);
    auto project = stored();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->slabTextItems.size(), 1u);
    const auto* slab = dynamic_cast<const SCBSlabText*>(project->slabTextItems[0]->slabText.get());
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->text(), typed);
    const auto written = SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID);
    ASSERT_NE(written, nullptr);
    const auto atRest = host.renderDesign(*editor, written->size());
    ASSERT_NE(atRest, nullptr);
    ASSERT_EQ(atRest->pixelWidth(), written->pixelWidth());
    EXPECT_LT(editor_testing::normalisedRmse(*written, *atRest), 0.01);
    endApplication();
}

// A text gone while it still fades in (deleted, or replaced by a styles history item tapped twice)
// ends its fade all the same: the saves that wait for the texts to come to rest are written, and a
// style can be tapped again. Its fade never ended before, so every later save waited for it: BACK
// kept the progress indicator up, and a quit said that the disk may be slow and lost the design.
TEST_F(EditorSaving, ATextGoneWhileItFadesInHoldsNoSaveBack) {
    const struct {
        const char* what;
        std::function<void(SCBProjectEditViewController&)> remove;
    } cases[] = {
        {"deleted",
         [](SCBProjectEditViewController& editor) {
             ASSERT_TRUE(editor.applySlabTextElementViewDesign(
                 editor.createDefaultSlabTextElementViewDesign(), false, false));
             auto text = std::dynamic_pointer_cast<SCBBaseElementView>(
                 editor.imageEditorView->elementsView()->subviews().back());
             ASSERT_NE(text, nullptr);
             text->deleteButtonTapped();
         }},
        {"replaced from the history",
         [](SCBProjectEditViewController& editor) {
             ASSERT_FALSE(editor.textStylesHistoryView->slabTextItemsArray.empty());
             const auto item = editor.textStylesHistoryView->slabTextItemsArray.back();
             editor.textStylesHistoryViewSelectedStyleItem(*editor.textStylesHistoryView, item);
             editor.textStylesHistoryViewSelectedStyleItem(*editor.textStylesHistoryView, item);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = newDesign();
        ASSERT_TRUE(editor->applySlabTextElementViewDesign(editor->createDefaultSlabTextElementViewDesign(),
                                                           true, false));
        settle();
        const int saves = editor->succeededSaves();
        c.remove(*editor);
        editor->saveForBackground();
        settle();
        EXPECT_FALSE(editor->saveInprogress);
        EXPECT_GT(editor->succeededSaves(), saves);
        EXPECT_FALSE(editor->processingStyle);
    }
}

} // namespace
