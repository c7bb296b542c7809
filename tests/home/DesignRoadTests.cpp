// One design's whole road under the offscreen host, as a user takes it: a photo handed to the home
// screen and cropped, the design edited in the editor, saved and closed with BACK, reopened from
// the project list, then shared with Save into the album.

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "content/SCBContentArchiving.h"
#include "editor/SCBEditTextViewController.h"
#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBSharingOptionsView.h"
#include "foundation/SCBButton.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "model/SCBProject.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBShadow.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageOps.h"
#include "platform/host/OffscreenHost.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Editor = SCBProjectEditViewController;

// A photo: the left half sky, the right half sand.
gfx::ImagePtr photo(gfx::Size size) {
    // The sky colour fills the whole picture first, then the sand half is copied over its right
    // columns: for a 1600 x 1000 photo the half is 800 x 1000, and its column x lands at x + 1600
    // - 800, so columns 800 to 1599 become sand.
    auto image = *gfx::solidColorImage(size, gfx::Color{0.4, 0.6, 0.9, 1});
    auto half = *gfx::solidColorImage({size.width / 2, size.height}, gfx::Color{0.9, 0.8, 0.5, 1});
    for (int y = 0; y < half->pixelHeight(); ++y)
        for (int x = 0; x < half->pixelWidth(); ++x)
            image->row(y)[x + image->pixelWidth() - half->pixelWidth()] = half->row(y)[x];
    // The pixels were changed through row() directly rather than through an image operation, and
    // markDirty follows those writes.
    image->markDirty();
    return image;
}

// Keeps only the subviews of the elements view that are slab text elements, in the order the view
// holds them. The checks below rely on that order: index 1 is the text added and written in the
// test.
std::vector<std::shared_ptr<SCBSlabTextElementView>> elements(Editor& editor) {
    std::vector<std::shared_ptr<SCBSlabTextElementView>> found;
    for (const auto& view : editor.imageEditorView->elementsView()->subviews())
        if (auto element = std::dynamic_pointer_cast<SCBSlabTextElementView>(view)) found.push_back(element);
    return found;
}

// Each test gets its own temporary folder as SCRIBLO_HOME, a manual clock, a phone-sized offscreen
// screen and a folder photo library under that folder's Pictures. Members are built in declaration
// order, so the folder exists before the environment and the library use its path, and it is
// destroyed after them.
class DesignRoad : public ::testing::Test {
protected:
    testing_support::TempDir folder;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", folder.path().string()};
    core::ManualClockScope clock;
    host::OffscreenHost screen{host::ScreenProfile::phone()};
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // The desktop's album in a Pictures folder of the test's own, consent given.
    std::shared_ptr<services::FolderPhotoLibrary> library =
        std::make_shared<services::FolderPhotoLibrary>(folder.path() / "Pictures", defaults);
    std::shared_ptr<SCBBackgroundSelectViewController> home;

    // The archive classes are registered before any project is read or written. The consent value
    // is written to the defaults before the library is made the shared one, and the destructor
    // removes it again.
    DesignRoad() {
        registerModelArchiveClasses();
        registerContentArchiveClasses();
        registerTextStyleArchiveClasses();
        defaults.setInteger(3, services::FolderPhotoLibrary::kConsentKey);
        services::PhotoLibrary::setShared(library);
        home = std::make_shared<SCBBackgroundSelectViewController>(1, 5, nullptr);
        screen.setRootViewController(home);
        settle();
    }
    // The HUD, the root controller and the timers go first, so no screen posts more work. Pending
    // project writes are then waited for, which must happen before the member folder is destroyed
    // after this body. The shared library is unset so it does not outlive this fixture.
    ~DesignRoad() override {
        ui::ProgressHUD::dismiss();
        screen.window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        SCBProjectsManager::waitUntilAllWritesFinish();
        services::PhotoLibrary::setShared(nullptr);
        defaults.remove(services::FolderPhotoLibrary::kConsentKey);
    }
    // Renders, writes, moving screens and the answers they post, a step at a time.
    void settle(int steps = 10) {
        // Each step waits for the worker pool and for project writes, runs the screen for 0.1 s
        // and lays the window out. The default of 10 steps is one second of screen time; 20 are
        // used where a screen leaves and another arrives.
        for (int i = 0; i < steps; ++i) {
            core::WorkerPool::shared().waitIdle();
            SCBProjectsManager::waitUntilAllWritesFinish();
            screen.runFor(0.1);
            screen.window()->updateConstraintsIfNeeded();
            screen.window()->layoutIfNeeded();
        }
    }
    // Null both when nothing is presented on `on` and when what is presented is not a Screen.
    // presentedViewController gives a raw pointer, so shared_from_this supplies the shared one.
    template <typename Screen> std::shared_ptr<Screen> shown(ui::ViewController& on) {
        auto* presented = on.presentedViewController();
        return presented ? std::dynamic_pointer_cast<Screen>(presented->shared_from_this()) : nullptr;
    }
};

TEST_F(DesignRoad, OpenEditSaveCloseReopenAndShare) {
    // Open: a photo handed over, cropped as proposed.
    home->processImage(photo({1600, 1000}), true);
    settle();
    auto crop = shown<SCBCropViewController>(*home);
    ASSERT_TRUE(crop);
    // Done in the crop screen presents the editor on home. The 20 steps cover the crop screen
    // leaving and the editor appearing.
    crop->doneButtonTapped(*crop->doneButton);
    settle(20);
    auto editor = shown<Editor>(*home);
    ASSERT_TRUE(editor);

    // Edit: a text added and written, a style, a shadow, the brightness.
    editor->tappedHeaderLogoButton();
    // After the header logo tap the editor must hold two text elements.
    settle();
    ASSERT_EQ(elements(*editor).size(), 2u);
    // The text reaches the editor through its edit-text dismissal callback; the controller passed
    // is one created empty for this call.
    editor->editTextViewControllerDismissedWithText(*SCBEditTextViewController::create("", nullptr),
                                                    "Sunny days ahead");
    settle();
    const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
    // at(5) throws if fewer than six styles exist. The chosen style's name is compared after
    // reopening.
    const auto style = styles.at(5);
    editor->textStylesListViewSelectedTextStyle(*editor->textStylesListView, style);
    settle(20);
    auto shadow = std::make_shared<SCBShadow>();
    shadow->shadowColor = gfx::Color{0.1, 0.1, 0.3, 1};
    shadow->shadowOffset = {3, 4};
    shadow->shadowBlurRadius = 6;
    // Colour, offset, blur and the opacity of 0.7 are set here; only the opacity is checked after
    // reopening.
    editor->shadowSettingsViewSelectedShadow(*editor->textShadowSettingsView, shadow, 0.7);
    // Setting the slider value does not notify anyone, so the change handler is called by hand.
    // brightnessValue is expected to be 0.3 after reopening.
    editor->adjustmentsView->intensitySlider->setValue(0.3f);
    editor->adjustmentsView->changedValueOfSlider();
    settle();
    EXPECT_TRUE(editor->beganEditing);
    testing_support::saveScreenshot(*screen.window(), "road-01-editing");

    // BACK saves the design and closes the editor; the project is listed.
    editor->tappedBackButton();
    // settle waits for project writes on every step, so the save finished by BACK is on disk
    // before the list is read.
    settle(20);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    ASSERT_EQ(home->projectsArray.size(), 1u);
    const std::string id = home->projectsArray[0]->projectID;

    // Reopened from the list with Edit: the same project and design.
    home->projectsCollectionView->layoutIfNeeded();
    home->collectionViewDidSelectItemAtIndexPath(*home->projectsCollectionView, ui::IndexPath::forItem(0, 0));
    settle();
    auto sheet = shown<ui::AlertController>(*home);
    ASSERT_TRUE(sheet);
    // If no action is titled "Edit", nothing is chosen and the assertion on `reopened` fails.
    for (const auto& action : sheet->actions())
        if (action->title() == "Edit") sheet->chooseAction(action);
    settle(20);
    auto reopened = shown<Editor>(*home);
    ASSERT_TRUE(reopened);
    // The reopened editor must be a new controller, not the one BACK closed.
    ASSERT_NE(reopened, editor);
    ASSERT_TRUE(reopened->startingProject);
    EXPECT_EQ(reopened->startingProject->projectID, id);
    const auto texts = elements(*reopened);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->slabText()->text(), "Sunny days ahead");
    EXPECT_EQ(texts[1]->slabText()->textStyle->name, style->name);
    EXPECT_FLOAT_EQ(float(texts[1]->designData()->shadowOpacity), 0.7f);
    EXPECT_FLOAT_EQ(reopened->adjustmentsView->brightnessValue, 0.3f);

    // Share mode, then Save: the album's file is the export render of the reopened canvas.
    reopened->shareButton->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    settle();
    EXPECT_TRUE(reopened->isInShareMode());
    reopened->sharingOptionsView->shareButtons.front()->sendActionsForControlEvents(
        ui::ControlEvents::TouchUpInside);
    settle(20);
    testing_support::saveScreenshot(*screen.window(), "road-02-share-mode");
    std::vector<std::filesystem::path> album;
    // The folder library writes into Pictures/Scriblo. directory_iterator throws if that folder
    // was never made, and exactly one file is expected there.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "Pictures" / "Scriblo"))
        album.push_back(entry.path());
    ASSERT_EQ(album.size(), 1u);
    // The read limit is 64 << 20 = 67,108,864 bytes.
    auto bytes = core::readFileData(album[0], std::size_t(64) << 20);
    ASSERT_TRUE(bytes.ok());
    auto decoded = gfx::decodeImage(*bytes);
    ASSERT_TRUE(decoded.ok());
    const gfx::Image& file = **decoded;
    if (testing_support::screenshotsWanted()) testing_support::saveScreenshot(file, "road-03-album-file");

    gfx::ImagePtr render;
    // The reopened canvas is rendered at the export size derived from its initial image size. The
    // image arrives through the callback, which settle lets run.
    reopened->imageEditorView->getOutputImageAtResolution(
        Editor::exportSizeForImageSize(reopened->initialImageSize, false), false, false,
        [&](gfx::ImagePtr image) { render = std::move(image); });
    settle();
    ASSERT_TRUE(render);
    // The sizes must match before the pixel loop, which indexes both images with the file's
    // bounds.
    ASSERT_EQ(file.pixelWidth(), render->pixelWidth());
    ASSERT_EQ(file.pixelHeight(), render->pixelHeight());
    int different = 0;
    // Every fifth pixel in each direction is compared exactly; a 1000 x 1000 image gives 200 x 200
    // = 40,000 samples.
    for (int y = 0; y < file.pixelHeight(); y += 5)
        for (int x = 0; x < file.pixelWidth(); x += 5)
            different += file.row(y)[x] != render->row(y)[x];
    EXPECT_EQ(different, 0);
}

} // namespace
